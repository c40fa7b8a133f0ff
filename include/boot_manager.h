// What the platform's boot manager shares with the modules that link its library.
#pragma once

#include <array>

#include "include/variables.h"
#include "platform/uefi/device_path.h"

namespace qyx {

// Installed when the boot manager starts. The drivers only look whether it is there.
struct BootManagerProtocol {
  static constexpr EFI_GUID Guid = "f78c70cd-c4f5-4cf6-8d00-8aa156d4008e"_guid;
};

// The device path of the partition that a fast boot connects in place of all devices.
inline constexpr VariableId TargetHddDevPathVariable{u"TargetHddDevPath", VendorVariableGuid};

// Around the connection of devices. Their data has no payload.
inline constexpr EFI_GUID ConInConnectBeforeWaypoint = "8a1a9798-adfb-4483-a1c3-299dab9946db"_guid;
inline constexpr EFI_GUID ConInConnectAfterWaypoint = "f32791c1-6551-449d-be5a-99be000ee66b"_guid;
inline constexpr EFI_GUID ConOutConnectBeforeWaypoint = "68655f09-464a-4642-a722-d11893bd3f7b"_guid;
inline constexpr EFI_GUID ConOutConnectAfterWaypoint = "d2c4a682-a6ef-4410-b12d-58d6ddc1f0b2"_guid;
inline constexpr EFI_GUID ConnectAllBeforeWaypoint = "10b1ae5f-f4d1-4c15-89d0-a8c26728f580"_guid;
inline constexpr EFI_GUID ConnectAllAfterWaypoint = "add30d8b-da29-40fe-9b5e-543cdaa325e7"_guid;

// A file system on a USB device. The record and both pointers are pool blocks.
struct UsbWwidCacheEntry {
  LIST_ENTRY link;
  EFI_DEVICE_PATH_PROTOCOL* path;
  size_t usbPathSize;  // Of the nodes up to and including the USB device.
  EFI_DEVICE_PATH_PROTOCOL* wwidNode;
};
static_assert(sizeof(UsbWwidCacheEntry) == 40);

// Installed by the first module that links the library.
struct BootLibSharedState {
  static constexpr EFI_GUID Guid = "da8a55e4-4940-4af9-9f36-2db43ec28259"_guid;

  // These two belong to the parts of the library that only the boot manager links.
  std::array<BOOLEAN, 5> flags{0, 0, 1, 1, 0};
  std::array<void*, 2> pointers{};
  LIST_ENTRY usbWwidCache{};
};
static_assert(sizeof(BootLibSharedState) == 40);

// Likewise; its users are elsewhere.
struct BootLibSharedBuffer {
  static constexpr EFI_GUID Guid = "5ee58bdc-686c-4d0c-a9d2-30ba7bb4cf2e"_guid;

  std::array<uint8_t, 0x20000> bytes;
};

}  // namespace qyx
