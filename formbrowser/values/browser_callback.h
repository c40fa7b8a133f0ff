// Lets a driver read and write the edit copy of its storage from inside its callback.
#pragma once

#include "platform/uefi/hii_protocols.h"

namespace qyx::browser {

// The member of EFI_FORM_BROWSER2_PROTOCOL.
EFI_STATUS EFIAPI BrowserCallback(const EFI_FORM_BROWSER2_PROTOCOL* self, size_t* resultsDataSize,
                                  char16_t* resultsData, BOOLEAN retrieveData,
                                  const EFI_GUID* variableGuid, const char16_t* variableName);

}  // namespace qyx::browser
