// UEFI 2.8 access to disks.
#pragma once

#include "platform/uefi/base.h"

using EFI_LBA = uint64_t;

// The partition type, which is also installed without an interface on such a partition's handle.
inline constexpr EFI_GUID EFI_PART_TYPE_EFI_SYSTEM_PART_GUID =
    "c12a7328-f81f-11d2-ba4b-00a0c93ec93b"_guid;

struct EFI_BLOCK_IO_MEDIA {
  uint32_t MediaId;
  BOOLEAN RemovableMedia;
  BOOLEAN MediaPresent;
  BOOLEAN LogicalPartition;
  BOOLEAN ReadOnly;
  BOOLEAN WriteCaching;
  uint32_t BlockSize;
  uint32_t IoAlign;
  EFI_LBA LastBlock;
};
static_assert(sizeof(EFI_BLOCK_IO_MEDIA) == 32);

struct EFI_BLOCK_IO_PROTOCOL {
  static constexpr EFI_GUID Guid = "964e5b21-6459-11d2-8e39-00a0c969723b"_guid;

  uint64_t Revision;
  EFI_BLOCK_IO_MEDIA* Media;
  EFI_STATUS(EFIAPI* Reset)(EFI_BLOCK_IO_PROTOCOL* This, BOOLEAN ExtendedVerification);
  EFI_STATUS(EFIAPI* ReadBlocks)(EFI_BLOCK_IO_PROTOCOL* This, uint32_t MediaId, EFI_LBA Lba,
                                 size_t BufferSize, void* Buffer);
  EFI_STATUS(EFIAPI* WriteBlocks)(EFI_BLOCK_IO_PROTOCOL* This, uint32_t MediaId, EFI_LBA Lba,
                                  size_t BufferSize, const void* Buffer);
  EFI_STATUS(EFIAPI* FlushBlocks)(EFI_BLOCK_IO_PROTOCOL* This);
};

struct EFI_DISK_IO_PROTOCOL {
  static constexpr EFI_GUID Guid = "ce345171-ba0b-11d2-8e4f-00a0c969723b"_guid;

  uint64_t Revision;
  EFI_STATUS(EFIAPI* ReadDisk)(EFI_DISK_IO_PROTOCOL* This, uint32_t MediaId, uint64_t Offset,
                               size_t BufferSize, void* Buffer);
  EFI_STATUS(EFIAPI* WriteDisk)(EFI_DISK_IO_PROTOCOL* This, uint32_t MediaId, uint64_t Offset,
                                size_t BufferSize, const void* Buffer);
};

inline constexpr EFI_GUID EFI_DISK_INFO_USB_INTERFACE_GUID =
    "cb871572-c11a-47b5-b492-675eafa77727"_guid;

// PI 1.7: what a disk says about itself.
struct EFI_DISK_INFO_PROTOCOL {
  static constexpr EFI_GUID Guid = "d432a67f-14dc-484b-b3bb-3f0291849327"_guid;

  using Query = EFI_STATUS(EFIAPI*)(EFI_DISK_INFO_PROTOCOL* This, void* Data, uint32_t* DataSize);

  EFI_GUID Interface;
  Query Inquiry;
  Query Identify;
  EFI_STATUS(EFIAPI* SenseData)(EFI_DISK_INFO_PROTOCOL* This, void* SenseData,
                                uint32_t* SenseDataSize, uint8_t* SenseDataNumber);
  EFI_STATUS(EFIAPI* WhichIde)(EFI_DISK_INFO_PROTOCOL* This, uint32_t* IdeChannel,
                               uint32_t* IdeDevice);
};
