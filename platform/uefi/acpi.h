// ACPI 6.3 table headers, and the UEFI 2.8 protocol that installs tables.
#pragma once

#include "platform/uefi/base.h"

inline constexpr EFI_GUID EFI_ACPI_TABLE_GUID = "8868e871-e4f1-11d3-bc22-0080c73c8881"_guid;

struct EFI_ACPI_DESCRIPTION_HEADER {
  uint32_t Signature;
  uint32_t Length;
  uint8_t Revision;
  uint8_t Checksum;
  uint8_t OemId[6];
  uint64_t OemTableId;
  uint32_t OemRevision;
  uint32_t CreatorId;
  uint32_t CreatorRevision;
} PACKED;
static_assert(sizeof(EFI_ACPI_DESCRIPTION_HEADER) == 36);

struct EFI_ACPI_TABLE_PROTOCOL {
  static constexpr EFI_GUID Guid = "ffe06bdd-6107-46a6-7bb2-5a9c7ec5275c"_guid;

  // Installs a copy, and sets the copy's checksum.
  EFI_STATUS(EFIAPI* InstallAcpiTable)(EFI_ACPI_TABLE_PROTOCOL* This, const void* AcpiTableBuffer,
                                       size_t AcpiTableBufferSize, size_t* TableKey);
  EFI_STATUS(EFIAPI* UninstallAcpiTable)(EFI_ACPI_TABLE_PROTOCOL* This, size_t TableKey);
};
