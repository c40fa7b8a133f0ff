// The variables from which the operating system learns what became of a capsule.
#pragma once

#include "update/retimer_fmp/settings.h"

namespace qyx::retimer {

struct UpdateAttempt {
  uint32_t version;
  LAST_ATTEMPT_STATUS result;
};

// Writes the ESRT variables and, if the build has them, the next capsule result variable.
void RecordUpdateAttempt(const Settings& settings, const EFI_GUID& capsuleGuid,
                         UpdateAttempt attempt, EFI_STATUS status);

// Zeros when there was none.
UpdateAttempt ReadLastAttempt(const EFI_GUID& capsuleGuid);

LAST_ATTEMPT_STATUS StatusToLastAttemptStatus(EFI_STATUS status);

}  // namespace qyx::retimer
