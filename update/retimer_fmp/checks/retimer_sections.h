// The two tagged blocks in the body of a retimer capsule.
#pragma once

#include "library/capsule/capsule.h"

namespace qyx::retimer {

// The spans lie in the capsule.
struct RetimerSections {
  ByteSpan nvmBlock;        // From its tag to the end of `nvm`.
  ByteSpan nvm;             // The NVM image.
  ByteSpan parameterBlock;  // From its tag to the end of the version. It may be missing.
  uint16_t version = 0;
};

// EFI_NOT_FOUND for a capsule of another device or without an NVM image; EFI_INVALID_PARAMETER when
// a block runs beyond the capsule.
Result<RetimerSections> FindRetimerSections(const Capsule& capsule);

}  // namespace qyx::retimer
