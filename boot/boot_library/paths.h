// Comparing and editing device paths, and the other small services of the library.
#pragma once

#include "platform/runtime/device_path.h"
#include "platform/runtime/variable.h"

namespace qyx::boot_library {

// Whether the path starts with a USB class or USB WWID node, and so names no controller.
bool IsShortUsbPath(DevicePathView path);

// Whether some hard-drive node of `path` is the partition that `shortPath` starts with.
bool CompareHardDriveNodes(DevicePathView path, DevicePathView shortPath);

// Drops each instance that starts with `instance`, or that `instance` starts with.
Result<DevicePath> RemoveMatchingInstances(DevicePathView instances, DevicePathView instance);
Result<bool> InstanceIsPresent(DevicePathView instances, DevicePathView instance);

// These fail with EFI_INVALID_PARAMETER when the variable is malformed.
Result<DevicePath> BootOptionDevicePath(uint16_t number);
Result<DevicePath> ReadDevicePathVariable(const VariableId& variable);

// Without the spaces at both ends.
StringView TrimSpaces(StringView text);

}  // namespace qyx::boot_library
