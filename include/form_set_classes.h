// The form-set classes and the storage that the form browser treats in a way of their own.
#pragma once

#include "platform/uefi/base.h"

namespace qyx {

// Form sets with this as their first class are the setup utility: they share one `SystemConfig`
// storage, and are defaulted and submitted as one.
inline constexpr EFI_GUID SetupUtilityClassGuid = "9f85453e-2f03-4989-ad3b-4a840791af3a"_guid;

// Form sets of this class ask before they are left, and are submitted even when unchanged.
inline constexpr EFI_GUID ConfirmExitClassGuid = "aa1305b9-01f3-4afb-920e-c9b979a852fd"_guid;

}  // namespace qyx
