// Finds the HII handle that a goto or an expression names. All give null when there is none.
#pragma once

#include "platform/uefi/device_path.h"
#include "platform/uefi/hii.h"

namespace qyx::browser {

bool HiiHandleHasFormSet(EFI_HII_HANDLE handle, const EFI_GUID& formSetGuid);
EFI_HII_HANDLE FormSetGuidToHiiHandle(const EFI_GUID& formSetGuid);
// Among the packages of the driver at exactly this path.
EFI_HII_HANDLE DevicePathToHiiHandle(const EFI_DEVICE_PATH_PROTOCOL* path,
                                     const EFI_GUID& formSetGuid);

}  // namespace qyx::browser
