// UEFI 2.8 file access.
#pragma once

#include "platform/uefi/base.h"

inline constexpr uint64_t EFI_FILE_MODE_READ = 0x1;
inline constexpr uint64_t EFI_FILE_MODE_WRITE = 0x2;
inline constexpr uint64_t EFI_FILE_MODE_CREATE = uint64_t{1} << 63;

inline constexpr uint64_t EFI_FILE_READ_ONLY = 0x01;
inline constexpr uint64_t EFI_FILE_HIDDEN = 0x02;
inline constexpr uint64_t EFI_FILE_SYSTEM = 0x04;
inline constexpr uint64_t EFI_FILE_DIRECTORY = 0x10;
inline constexpr uint64_t EFI_FILE_ARCHIVE = 0x20;

inline constexpr EFI_GUID EFI_FILE_INFO_ID = "09576e92-6d3f-11d2-8e39-00a0c969723b"_guid;
inline constexpr EFI_GUID EFI_FILE_SYSTEM_INFO_ID = "09576e93-6d3f-11d2-8e39-00a0c969723b"_guid;
inline constexpr EFI_GUID EFI_FILE_SYSTEM_VOLUME_LABEL_ID =
    "db47d7d3-fe81-11d3-9a35-0090273fc14d"_guid;

// The terminated name follows; `Size` counts it.
struct EFI_FILE_INFO {
  uint64_t Size;
  uint64_t FileSize;
  uint64_t PhysicalSize;
  EFI_TIME CreateTime;
  EFI_TIME LastAccessTime;
  EFI_TIME ModificationTime;
  uint64_t Attribute;
};
static_assert(sizeof(EFI_FILE_INFO) == 80);

// The terminated label follows; `Size` counts it.
struct EFI_FILE_SYSTEM_INFO {
  uint64_t Size;
  BOOLEAN ReadOnly;
  uint8_t Padding[7];
  uint64_t VolumeSize;
  uint64_t FreeSpace;
  uint32_t BlockSize;
} PACKED;
static_assert(sizeof(EFI_FILE_SYSTEM_INFO) == 36);

inline constexpr uint64_t EFI_FILE_PROTOCOL_REVISION = 0x10000;

struct EFI_FILE_PROTOCOL {
  uint64_t Revision;
  EFI_STATUS(EFIAPI* Open)(EFI_FILE_PROTOCOL* This, EFI_FILE_PROTOCOL** NewHandle,
                           const char16_t* FileName, uint64_t OpenMode, uint64_t Attributes);
  EFI_STATUS(EFIAPI* Close)(EFI_FILE_PROTOCOL* This);
  EFI_STATUS(EFIAPI* Delete)(EFI_FILE_PROTOCOL* This);
  EFI_STATUS(EFIAPI* Read)(EFI_FILE_PROTOCOL* This, size_t* BufferSize, void* Buffer);
  EFI_STATUS(EFIAPI* Write)(EFI_FILE_PROTOCOL* This, size_t* BufferSize, const void* Buffer);
  EFI_STATUS(EFIAPI* GetPosition)(EFI_FILE_PROTOCOL* This, uint64_t* Position);
  EFI_STATUS(EFIAPI* SetPosition)(EFI_FILE_PROTOCOL* This, uint64_t Position);
  EFI_STATUS(EFIAPI* GetInfo)(EFI_FILE_PROTOCOL* This, const EFI_GUID* InformationType,
                              size_t* BufferSize, void* Buffer);
  EFI_STATUS(EFIAPI* SetInfo)(EFI_FILE_PROTOCOL* This, const EFI_GUID* InformationType,
                              size_t BufferSize, const void* Buffer);
  EFI_STATUS(EFIAPI* Flush)(EFI_FILE_PROTOCOL* This);
};

struct EFI_SIMPLE_FILE_SYSTEM_PROTOCOL {
  static constexpr EFI_GUID Guid = "964e5b22-6459-11d2-8e39-00a0c969723b"_guid;

  uint64_t Revision;
  EFI_STATUS(EFIAPI* OpenVolume)(EFI_SIMPLE_FILE_SYSTEM_PROTOCOL* This, EFI_FILE_PROTOCOL** Root);
};

struct EFI_DEVICE_PATH_PROTOCOL;

struct EFI_LOAD_FILE_PROTOCOL {
  static constexpr EFI_GUID Guid = "56ec3091-954c-11d2-8e3f-00a0c969723b"_guid;

  EFI_STATUS(EFIAPI* LoadFile)(EFI_LOAD_FILE_PROTOCOL* This,
                               const EFI_DEVICE_PATH_PROTOCOL* FilePath, BOOLEAN BootPolicy,
                               size_t* BufferSize, void* Buffer);
};
