// SMBIOS 3.3 entry points and record headers, and the PI 1.7 protocol that keeps the records.
#pragma once

#include "platform/uefi/base.h"

inline constexpr EFI_GUID SMBIOS_TABLE_GUID = "eb9d2d31-2d88-11d3-9a16-0090273fc14d"_guid;
inline constexpr EFI_GUID SMBIOS3_TABLE_GUID = "f2fd1544-9794-4a2c-992e-e5bbcf20e394"_guid;

struct SMBIOS_TABLE_ENTRY_POINT {
  char AnchorString[4];  // "_SM_"
  uint8_t EntryPointStructureChecksum;
  uint8_t EntryPointLength;
  uint8_t MajorVersion;
  uint8_t MinorVersion;
  uint16_t MaxStructureSize;
  uint8_t EntryPointRevision;
  uint8_t FormattedArea[5];
  char IntermediateAnchorString[5];  // "_DMI_"
  uint8_t IntermediateChecksum;
  uint16_t TableLength;
  uint32_t TableAddress;
  uint16_t NumberOfSmbiosStructures;
  uint8_t SmbiosBcdRevision;
} PACKED;
static_assert(sizeof(SMBIOS_TABLE_ENTRY_POINT) == 31);

struct SMBIOS_TABLE_3_0_ENTRY_POINT {
  char AnchorString[5];  // "_SM3_"
  uint8_t EntryPointStructureChecksum;
  uint8_t EntryPointLength;
  uint8_t MajorVersion;
  uint8_t MinorVersion;
  uint8_t DocRev;
  uint8_t EntryPointRevision;
  uint8_t Reserved;
  uint32_t TableMaximumSize;
  uint64_t TableAddress;
} PACKED;
static_assert(sizeof(SMBIOS_TABLE_3_0_ENTRY_POINT) == 24);

using EFI_SMBIOS_TYPE = uint8_t;
inline constexpr uint8_t EFI_SMBIOS_TYPE_BIOS_INFORMATION = 0;
inline constexpr uint8_t EFI_SMBIOS_TYPE_SYSTEM_INFORMATION = 1;
inline constexpr uint8_t EFI_SMBIOS_TYPE_BASEBOARD_INFORMATION = 2;
inline constexpr uint8_t EFI_SMBIOS_TYPE_SYSTEM_ENCLOSURE = 3;
inline constexpr uint8_t EFI_SMBIOS_TYPE_PROCESSOR_INFORMATION = 4;
inline constexpr uint8_t EFI_SMBIOS_TYPE_MEMORY_DEVICE = 17;
inline constexpr uint8_t EFI_SMBIOS_TYPE_MEMORY_ARRAY_MAPPED_ADDRESS = 19;
inline constexpr uint8_t EFI_SMBIOS_TYPE_HARDWARE_SECURITY = 24;
inline constexpr uint8_t EFI_SMBIOS_TYPE_END_OF_TABLE = 127;

using EFI_SMBIOS_HANDLE = uint16_t;
// Asks Add for a free handle, and GetNext for the first record.
inline constexpr EFI_SMBIOS_HANDLE SMBIOS_HANDLE_PI_RESERVED = 0xFFFE;

// The rest of the `Length` formatted bytes follows, and then the strings, ended by two zeros.
struct EFI_SMBIOS_TABLE_HEADER {
  EFI_SMBIOS_TYPE Type;
  uint8_t Length;
  EFI_SMBIOS_HANDLE Handle;
} PACKED;
static_assert(sizeof(EFI_SMBIOS_TABLE_HEADER) == 4);

struct EFI_SMBIOS_PROTOCOL {
  static constexpr EFI_GUID Guid = "03583ff6-cb36-4940-947e-b9b39f4afaf7"_guid;

  EFI_STATUS(EFIAPI* Add)(const EFI_SMBIOS_PROTOCOL* This, EFI_HANDLE ProducerHandle,
                          EFI_SMBIOS_HANDLE* SmbiosHandle, const EFI_SMBIOS_TABLE_HEADER* Record);
  // May move the record.
  EFI_STATUS(EFIAPI* UpdateString)(const EFI_SMBIOS_PROTOCOL* This, EFI_SMBIOS_HANDLE* SmbiosHandle,
                                   size_t* StringNumber, const char* String);
  EFI_STATUS(EFIAPI* Remove)(const EFI_SMBIOS_PROTOCOL* This, EFI_SMBIOS_HANDLE SmbiosHandle);
  EFI_STATUS(EFIAPI* GetNext)(const EFI_SMBIOS_PROTOCOL* This, EFI_SMBIOS_HANDLE* SmbiosHandle,
                              const EFI_SMBIOS_TYPE* Type, EFI_SMBIOS_TABLE_HEADER** Record,
                              EFI_HANDLE* ProducerHandle);
  uint8_t MajorVersion;
  uint8_t MinorVersion;
};
