// Firmware volumes (PI 1.7, volume 3): their layout in flash, and the protocol that reads them.
#pragma once

#include "platform/uefi/base.h"

inline constexpr Signature EFI_FVH_SIGNATURE = "_FVH"_signature;
inline constexpr uint32_t EFI_FVB2_ERASE_POLARITY = 0x800;
inline constexpr EFI_GUID EFI_FIRMWARE_FILE_SYSTEM2_GUID =
    "8c8ce578-8a3d-4f1c-9935-896185c32dd3"_guid;

struct EFI_FV_BLOCK_MAP_ENTRY {
  uint32_t NumBlocks;
  uint32_t Length;
};

// The block map follows, ended by an entry of zeros; `HeaderLength` counts it.
struct EFI_FIRMWARE_VOLUME_HEADER {
  uint8_t ZeroVector[16];
  EFI_GUID FileSystemGuid;
  uint64_t FvLength;
  uint32_t Signature;
  uint32_t Attributes;
  uint16_t HeaderLength;
  uint16_t Checksum;
  uint16_t ExtHeaderOffset;
  uint8_t Reserved;
  uint8_t Revision;
} PACKED;
static_assert(sizeof(EFI_FIRMWARE_VOLUME_HEADER) == 56);

struct EFI_FIRMWARE_VOLUME_EXT_HEADER {
  EFI_GUID FvName;
  uint32_t ExtHeaderSize;
} PACKED;

using EFI_FV_FILETYPE = uint8_t;
inline constexpr uint8_t EFI_FV_FILETYPE_ALL = 0x00;
inline constexpr uint8_t EFI_FV_FILETYPE_RAW = 0x01;
inline constexpr uint8_t EFI_FV_FILETYPE_FREEFORM = 0x02;
inline constexpr uint8_t EFI_FV_FILETYPE_DRIVER = 0x07;
inline constexpr uint8_t EFI_FV_FILETYPE_APPLICATION = 0x09;
inline constexpr uint8_t EFI_FV_FILETYPE_SMM = 0x0A;
inline constexpr uint8_t EFI_FV_FILETYPE_FIRMWARE_VOLUME_IMAGE = 0x0B;
inline constexpr uint8_t EFI_FV_FILETYPE_COMBINED_SMM_DXE = 0x0C;
inline constexpr uint8_t EFI_FV_FILETYPE_FFS_PAD = 0xF0;

struct EFI_FFS_FILE_HEADER {
  EFI_GUID Name;
  uint16_t IntegrityCheck;
  EFI_FV_FILETYPE Type;
  uint8_t Attributes;
  uint8_t Size[3];
  uint8_t State;
} PACKED;
static_assert(sizeof(EFI_FFS_FILE_HEADER) == 24);

using EFI_SECTION_TYPE = uint8_t;
inline constexpr uint8_t EFI_SECTION_ALL = 0x00;
inline constexpr uint8_t EFI_SECTION_COMPRESSION = 0x01;
inline constexpr uint8_t EFI_SECTION_GUID_DEFINED = 0x02;
inline constexpr uint8_t EFI_SECTION_PE32 = 0x10;
inline constexpr uint8_t EFI_SECTION_TE = 0x12;
inline constexpr uint8_t EFI_SECTION_DXE_DEPEX = 0x13;
inline constexpr uint8_t EFI_SECTION_VERSION = 0x14;
inline constexpr uint8_t EFI_SECTION_USER_INTERFACE = 0x15;
inline constexpr uint8_t EFI_SECTION_FIRMWARE_VOLUME_IMAGE = 0x17;
inline constexpr uint8_t EFI_SECTION_FREEFORM_SUBTYPE_GUID = 0x18;
inline constexpr uint8_t EFI_SECTION_RAW = 0x19;
inline constexpr uint8_t EFI_SECTION_SMM_DEPEX = 0x1C;

struct EFI_COMMON_SECTION_HEADER {
  uint8_t Size[3];
  EFI_SECTION_TYPE Type;
};

// The readers allocate pool memory if `*Buffer` is null, and fill the caller's buffer otherwise.
struct EFI_FIRMWARE_VOLUME2_PROTOCOL {
  static constexpr EFI_GUID Guid = "220e73b6-6bdb-4413-8405-b974b108619a"_guid;

  EFI_STATUS(EFIAPI* GetVolumeAttributes)(const EFI_FIRMWARE_VOLUME2_PROTOCOL* This,
                                          uint64_t* FvAttributes);
  EFI_STATUS(EFIAPI* SetVolumeAttributes)(const EFI_FIRMWARE_VOLUME2_PROTOCOL* This,
                                          uint64_t* FvAttributes);
  EFI_STATUS(EFIAPI* ReadFile)(const EFI_FIRMWARE_VOLUME2_PROTOCOL* This, const EFI_GUID* NameGuid,
                               void** Buffer, size_t* BufferSize, EFI_FV_FILETYPE* FoundType,
                               uint32_t* FileAttributes, uint32_t* AuthenticationStatus);
  EFI_STATUS(EFIAPI* ReadSection)(const EFI_FIRMWARE_VOLUME2_PROTOCOL* This,
                                  const EFI_GUID* NameGuid, EFI_SECTION_TYPE SectionType,
                                  size_t SectionInstance, void** Buffer, size_t* BufferSize,
                                  uint32_t* AuthenticationStatus);
  EFI_STATUS(EFIAPI* WriteFile)(const EFI_FIRMWARE_VOLUME2_PROTOCOL* This, uint32_t NumberOfFiles,
                                uint32_t WritePolicy, void* FileData);
  EFI_STATUS(EFIAPI* GetNextFile)(const EFI_FIRMWARE_VOLUME2_PROTOCOL* This, void* Key,
                                  EFI_FV_FILETYPE* FileType, EFI_GUID* NameGuid,
                                  uint32_t* Attributes, size_t* Size);
  uint32_t KeySize;
  EFI_HANDLE ParentHandle;
  EFI_STATUS(EFIAPI* GetInfo)(const EFI_FIRMWARE_VOLUME2_PROTOCOL* This,
                              const EFI_GUID* InformationType, size_t* BufferSize, void* Buffer);
  EFI_STATUS(EFIAPI* SetInfo)(const EFI_FIRMWARE_VOLUME2_PROTOCOL* This,
                              const EFI_GUID* InformationType, size_t BufferSize,
                              const void* Buffer);
};
