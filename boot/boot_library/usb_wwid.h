// Short device paths that name a USB device by its serial number, whichever port it is in.
#pragma once

#include "platform/runtime/device_path.h"

namespace qyx::boot_library {

// The path to the device, followed by the rest of the short path. EFI_NOT_FOUND unless the path
// starts with the WWID node of a device that has a file system.
Result<DevicePath> ExpandUsbWwidPath(DevicePathView shortPath);

}  // namespace qyx::boot_library
