// Finds the HII handle that a goto or an expression names by a device path.
#pragma once

#include "platform/uefi/device_path.h"
#include "platform/uefi/hii.h"

namespace qyx::browser {

// Among the packages of the driver at exactly this path; null if none has the form set.
EFI_HII_HANDLE DevicePathToHiiHandle(const EFI_DEVICE_PATH_PROTOCOL* path,
                                     const EFI_GUID& formSetGuid);
// The first package list with forms of the driver at exactly this path, or null.
EFI_HII_HANDLE DevicePathToFormsHandle(const EFI_DEVICE_PATH_PROTOCOL* path);

}  // namespace qyx::browser
