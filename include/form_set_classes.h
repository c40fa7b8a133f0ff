// The form-set classes and the storage that the form browser treats in a way of their own.
#pragma once

#include "platform/uefi/base.h"

namespace qyx {

// Form sets with this as their first class are the setup utility: they share one `SystemConfig`
// storage, and are defaulted and submitted as one.
inline constexpr EFI_GUID SetupUtilityClassGuid = "9f85453e-2f03-4989-ad3b-4a840791af3a"_guid;

// Form sets of this class ask before they are left, and are submitted even when unchanged.
inline constexpr EFI_GUID ConfirmExitClassGuid = "aa1305b9-01f3-4afb-920e-c9b979a852fd"_guid;

// Form sets that the display engine draws in a way of their own. The front page cannot be left.
inline constexpr EFI_GUID FrontPageFormSetGuid = "9e0c30bc-3f06-4ba6-8288-09179b855dbe"_guid;
inline constexpr EFI_GUID BootDeviceMenuFormSetGuid = "847bc3fe-b974-446d-9449-5ad5412e993b"_guid;
inline constexpr EFI_GUID InformationFormSetGuid = "1d09183d-66a4-489d-9fca-ca8e6feff971"_guid;
inline constexpr EFI_GUID PavikMenuFormSetGuid = "a6a8c55c-455c-212e-08d3-05a05e811252"_guid;

}  // namespace qyx
