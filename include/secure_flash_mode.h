// How an update tells the platform's image verification which certificate to trust.
#pragma once

#include "include/variables.h"

namespace qyx {

// A file of the firmware volume. Its raw section is the certificate that signs updates.
inline constexpr EFI_GUID SecureFlashCertFile = "9f4f421c-ce02-42c1-92fb-cf26c52b9526"_guid;

// A copy of that section.
inline constexpr VariableId SecureFlashCertDataVariable{u"SecureFlashCertData",
                                                        SecureFlashVariableGuid};
// One zero byte. While it exists, LoadImage accepts only what that certificate has signed.
inline constexpr VariableId SecureFlashSetupModeVariable{u"SecureFlashSetupMode",
                                                         SecureFlashVariableGuid};

}  // namespace qyx
