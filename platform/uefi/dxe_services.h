// The DXE services of PI 1.7, found through the configuration table.
#pragma once

#include "platform/uefi/base.h"

inline constexpr EFI_GUID DXE_SERVICES_TABLE_GUID = "05ad34ba-6f02-4214-952e-4da0398e2bb9"_guid;
inline constexpr uint64_t DXE_SERVICES_SIGNATURE = 0x565245535f455844;

enum EFI_GCD_MEMORY_TYPE : uint32_t {
  EfiGcdMemoryTypeNonExistent,
  EfiGcdMemoryTypeReserved,
  EfiGcdMemoryTypeSystemMemory,
  EfiGcdMemoryTypeMemoryMappedIo,
  EfiGcdMemoryTypePersistent,
  EfiGcdMemoryTypeMoreReliable
};

enum EFI_GCD_IO_TYPE : uint32_t { EfiGcdIoTypeNonExistent, EfiGcdIoTypeReserved, EfiGcdIoTypeIo };

enum EFI_GCD_ALLOCATE_TYPE : uint32_t {
  EfiGcdAllocateAnySearchBottomUp,
  EfiGcdAllocateMaxAddressSearchBottomUp,
  EfiGcdAllocateAddress,
  EfiGcdAllocateAnySearchTopDown,
  EfiGcdAllocateMaxAddressSearchTopDown
};

struct EFI_GCD_MEMORY_SPACE_DESCRIPTOR {
  EFI_PHYSICAL_ADDRESS BaseAddress;
  uint64_t Length;
  uint64_t Capabilities;
  uint64_t Attributes;
  EFI_GCD_MEMORY_TYPE GcdMemoryType;
  EFI_HANDLE ImageHandle;
  EFI_HANDLE DeviceHandle;
};
static_assert(sizeof(EFI_GCD_MEMORY_SPACE_DESCRIPTOR) == 56);

struct EFI_GCD_IO_SPACE_DESCRIPTOR {
  EFI_PHYSICAL_ADDRESS BaseAddress;
  uint64_t Length;
  EFI_GCD_IO_TYPE GcdIoType;
  EFI_HANDLE ImageHandle;
  EFI_HANDLE DeviceHandle;
};

struct EFI_DXE_SERVICES {
  EFI_TABLE_HEADER Hdr;

  EFI_STATUS(EFIAPI* AddMemorySpace)(EFI_GCD_MEMORY_TYPE GcdMemoryType,
                                     EFI_PHYSICAL_ADDRESS BaseAddress, uint64_t Length,
                                     uint64_t Capabilities);
  EFI_STATUS(EFIAPI* AllocateMemorySpace)(EFI_GCD_ALLOCATE_TYPE GcdAllocateType,
                                          EFI_GCD_MEMORY_TYPE GcdMemoryType, size_t Alignment,
                                          uint64_t Length, EFI_PHYSICAL_ADDRESS* BaseAddress,
                                          EFI_HANDLE ImageHandle, EFI_HANDLE DeviceHandle);
  EFI_STATUS(EFIAPI* FreeMemorySpace)(EFI_PHYSICAL_ADDRESS BaseAddress, uint64_t Length);
  EFI_STATUS(EFIAPI* RemoveMemorySpace)(EFI_PHYSICAL_ADDRESS BaseAddress, uint64_t Length);
  EFI_STATUS(EFIAPI* GetMemorySpaceDescriptor)(EFI_PHYSICAL_ADDRESS BaseAddress,
                                               EFI_GCD_MEMORY_SPACE_DESCRIPTOR* Descriptor);
  EFI_STATUS(EFIAPI* SetMemorySpaceAttributes)(EFI_PHYSICAL_ADDRESS BaseAddress, uint64_t Length,
                                               uint64_t Attributes);
  EFI_STATUS(EFIAPI* GetMemorySpaceMap)(size_t* NumberOfDescriptors,
                                        EFI_GCD_MEMORY_SPACE_DESCRIPTOR** MemorySpaceMap);

  EFI_STATUS(EFIAPI* AddIoSpace)(EFI_GCD_IO_TYPE GcdIoType, EFI_PHYSICAL_ADDRESS BaseAddress,
                                 uint64_t Length);
  EFI_STATUS(EFIAPI* AllocateIoSpace)(EFI_GCD_ALLOCATE_TYPE GcdAllocateType,
                                      EFI_GCD_IO_TYPE GcdIoType, size_t Alignment, uint64_t Length,
                                      EFI_PHYSICAL_ADDRESS* BaseAddress, EFI_HANDLE ImageHandle,
                                      EFI_HANDLE DeviceHandle);
  EFI_STATUS(EFIAPI* FreeIoSpace)(EFI_PHYSICAL_ADDRESS BaseAddress, uint64_t Length);
  EFI_STATUS(EFIAPI* RemoveIoSpace)(EFI_PHYSICAL_ADDRESS BaseAddress, uint64_t Length);
  EFI_STATUS(EFIAPI* GetIoSpaceDescriptor)(EFI_PHYSICAL_ADDRESS BaseAddress,
                                           EFI_GCD_IO_SPACE_DESCRIPTOR* Descriptor);
  EFI_STATUS(EFIAPI* GetIoSpaceMap)(size_t* NumberOfDescriptors,
                                    EFI_GCD_IO_SPACE_DESCRIPTOR** IoSpaceMap);

  EFI_STATUS(EFIAPI* Dispatch)();
  EFI_STATUS(EFIAPI* Schedule)(EFI_HANDLE FirmwareVolumeHandle, const EFI_GUID* FileName);
  EFI_STATUS(EFIAPI* Trust)(EFI_HANDLE FirmwareVolumeHandle, const EFI_GUID* FileName);
  EFI_STATUS(EFIAPI* ProcessFirmwareVolume)(const void* FirmwareVolumeHeader, size_t Size,
                                            EFI_HANDLE* FirmwareVolumeHandle);
  EFI_STATUS(EFIAPI* SetMemorySpaceCapabilities)(EFI_PHYSICAL_ADDRESS BaseAddress, uint64_t Length,
                                                 uint64_t Capabilities);
};
static_assert(sizeof(EFI_DXE_SERVICES) == 168);
