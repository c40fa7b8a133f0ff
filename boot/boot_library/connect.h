// Connecting drivers to devices.
#pragma once

#include "boot/boot_library/boot_library.h"
#include "platform/runtime/device_path.h"

namespace qyx::boot_library {

// The PCI programming interface of a USB host controller.
enum class UsbHostKind : uint8_t { Uhci = 0x00, Ehci = 0x20, Any = 0xFF };

// Makes a handle for every node of each instance. The status is that of the last instance.
EFI_STATUS ConnectDevicePath(DevicePathView path);

// Offers a USB class or USB WWID path to the host controllers of that kind. EFI_NOT_FOUND when none
// takes it.
EFI_STATUS ConnectUsbClassPath(UsbHostKind kind, DevicePathView shortPath);

// Connects all handles, and again for as long as that lets the dispatcher start further drivers.
void ConnectAllControllers();

// With data that has no payload.
EFI_STATUS TriggerWaypoint(const EFI_GUID& waypoint);

// Triggers one waypoint now and another at the end of the scope.
class [[nodiscard]] WaypointBracket : Pinned {
 public:
  WaypointBracket(WaypointSwitches switches, const EFI_GUID& before, const EFI_GUID& after);
  ~WaypointBracket();

 private:
  bool triggersAfter_;
  EFI_GUID after_;
};

}  // namespace qyx::boot_library
