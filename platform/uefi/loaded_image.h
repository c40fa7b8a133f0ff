// What the firmware records about an image it has loaded (UEFI 2.8).
#pragma once

#include "platform/uefi/device_path.h"
#include "platform/uefi/system_table.h"

inline constexpr uint32_t EFI_LOADED_IMAGE_PROTOCOL_REVISION = 0x1000;

struct EFI_LOADED_IMAGE_PROTOCOL {
  static constexpr EFI_GUID Guid = "5b1b31a1-9562-11d2-8e3f-00a0c969723b"_guid;

  uint32_t Revision;
  EFI_HANDLE ParentHandle;
  EFI_SYSTEM_TABLE* SystemTable;
  EFI_HANDLE DeviceHandle;
  EFI_DEVICE_PATH_PROTOCOL* FilePath;
  void* Reserved;
  uint32_t LoadOptionsSize;
  void* LoadOptions;
  void* ImageBase;
  uint64_t ImageSize;
  EFI_MEMORY_TYPE ImageCodeType;
  EFI_MEMORY_TYPE ImageDataType;
  EFI_STATUS(EFIAPI* Unload)(EFI_HANDLE ImageHandle);
};
static_assert(sizeof(EFI_LOADED_IMAGE_PROTOCOL) == 96);

struct EFI_LOADED_IMAGE_DEVICE_PATH_PROTOCOL : EFI_DEVICE_PATH_PROTOCOL {
  static constexpr EFI_GUID Guid = "bc62157e-3e33-4fec-9920-2d3b36d750df"_guid;
};
