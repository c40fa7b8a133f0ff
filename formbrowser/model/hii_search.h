// Finds the HII handle that a goto or an expression names by a device path.
#pragma once

#include "platform/uefi/device_path.h"
#include "platform/uefi/hii.h"

namespace qyx::browser {

// Among the packages of the driver at exactly this path; null if none has the form set.
EFI_HII_HANDLE DevicePathToHiiHandle(const EFI_DEVICE_PATH_PROTOCOL* path,
                                     const EFI_GUID& formSetGuid);

}  // namespace qyx::browser
