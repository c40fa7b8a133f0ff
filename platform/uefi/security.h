// Image verification: the PI 1.7 architectural protocol, and its record of refusals (UEFI 2.8).
#pragma once

#include "platform/uefi/device_path.h"

struct EFI_SECURITY2_ARCH_PROTOCOL {
  static constexpr EFI_GUID Guid = "94ab2f58-1438-4ef1-9152-18941a3a0e68"_guid;

  EFI_STATUS(EFIAPI* FileAuthentication)(const EFI_SECURITY2_ARCH_PROTOCOL* This,
                                         const EFI_DEVICE_PATH_PROTOCOL* DevicePath,
                                         void* FileBuffer, size_t FileSize, BOOLEAN BootPolicy);
};

// The configuration table EFI_IMAGE_SECURITY_DATABASE_GUID. The records follow.
struct EFI_IMAGE_EXECUTION_INFO_TABLE {
  size_t NumberOfImages;
};

inline constexpr uint32_t EFI_IMAGE_EXECUTION_AUTH_UNTESTED = 0;
inline constexpr uint32_t EFI_IMAGE_EXECUTION_AUTH_SIG_FAILED = 1;

// The name, device path and signature follow; `InfoSize` counts them.
struct EFI_IMAGE_EXECUTION_INFO {
  uint32_t Action;
  uint32_t InfoSize;
} PACKED;
