// The kind of device that a UEFI device path leads to.
#pragma once

#include "boot/boot_order_policy/order_tables.h"
#include "platform/runtime/device_path.h"

namespace qyx::boot_order {

// EFI_INVALID_PARAMETER when a node that matters is too short for its kind.
Result<BootTypeCode> ClassifyDevicePath(DevicePathView path, InternalDisks internalDisks);

enum class IpVersion : uint8_t { V4 = 1, V6 = 2, Other = 255 };

IpVersion NetworkIpVersion(DevicePathView path);

}  // namespace qyx::boot_order
