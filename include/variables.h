// The platform's variables that more than one image uses. The setup family is in setup_variable.h.
#pragma once

#include "platform/runtime/variable.h"

namespace qyx {

inline constexpr EFI_GUID VendorVariableGuid = "59d1c24f-50f1-401a-b101-f33e0daed443"_guid;
inline constexpr EFI_GUID SecureFlashVariableGuid = "382af2bb-ffff-abcd-aaee-cce099338877"_guid;

// UINT32: the phase of a firmware update. Written by the flash tool, cleared by capsule delivery.
inline constexpr VariableId UpdateProgressVariable{u"UpdateProgress",
                                                   "e83f7603-a8ed-4b9a-8c16-b01529f64b4f"_guid};

// One byte. Exists for the length of a device firmware update.
inline constexpr VariableId DevFwCapsuleUpdateVariable{u"DevFwCapsuleUpdate",
                                                       "4f2cdd19-ba92-d7e4-143f-85d03a5b1d6f"_guid};

// Eight zero bytes. Exists while capsule files are being processed.
inline constexpr VariableId WufuFlashEcFlagVariable{u"WufuFlashEcFlag",
                                                    "6acce65d-da35-4b39-b64b-5ed927a7dc7e"_guid};

// Describes the image that a flash tool has staged for a secure flash.
inline constexpr VariableId SecureFlashInfoVariable{u"SecureFlashInfo", SecureFlashVariableGuid};

inline constexpr VariableId CustomSecurityVariable{u"CustomSecurity", VendorVariableGuid};

}  // namespace qyx
