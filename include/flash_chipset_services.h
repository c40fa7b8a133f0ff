// The chipset's steps around the flash tools' commands. `FlashChipsetSmm` installs it in the SMM
// database, and `ToolInterfaceSmm` calls it.
#pragma once

#include "include/tool_records.h"

namespace qyx {

enum class LegacyRegionMode : uint8_t { ReadWrite = 0, ReadOnly = 1 };
enum class ChipsetResetType : uint32_t { Hard = 0, Soft = 1 };

// A member exists only if `Size` covers it and it is not null.
struct FlashChipsetServicesProtocol {
  static constexpr EFI_GUID Guid = "42b70ab8-b17f-48b9-9335-1024a6e00a7b"_guid;

  uint32_t Size;
  EFI_STATUS(EFIAPI* ChipsetServiceNop)();
  EFI_STATUS(EFIAPI* LegacyRegionAccess)(uint32_t address, uint32_t length, LegacyRegionMode mode);
  EFI_STATUS(EFIAPI* ResetByType)(ChipsetResetType type);
  EFI_STATUS(EFIAPI* SataPortToggle)(size_t portIndex);

  void(EFIAPI* CheckToolHeader)(const VersionRecord* record, uint16_t* permission);
  // The tables stay the service's, and each has an end row.
  EFI_STATUS(EFIAPI* GetProtectedRanges)(const ProtectRomRow** protectTable,
                                         const PrivateRomRow** privateTable);

  // The after-hooks take the low byte of a `ToolStatus` in an EFI status, and give such a byte.
  EFI_STATUS(EFIAPI* BeforeFlashWrite)(const void* buffer, size_t* size, size_t* address);
  uint8_t(EFIAPI* AfterFlashWrite)(EFI_STATUS status);
  EFI_STATUS(EFIAPI* BeforeFlashRead)(size_t* address, size_t* size, void* buffer);
  uint8_t(EFIAPI* AfterFlashRead)(EFI_STATUS status);

  EFI_STATUS(EFIAPI* ToolTerminated)();
  // Success means that the chipset has finished the flash itself, and no variable is to be
  // purified.
  EFI_STATUS(EFIAPI* NormalFlashDone)();
  EFI_STATUS(EFIAPI* PartialFlashDone)();
  // Success means that the action is taken care of.
  EFI_STATUS(EFIAPI* FlashComplete)(CompletionAction action);
  EFI_STATUS(EFIAPI* ShutdownSystem)();
  EFI_STATUS(EFIAPI* RebootSystem)();
  EFI_STATUS(EFIAPI* CompleteWithoutAction)();

  EFI_STATUS(EFIAPI* FullReset)();
  EFI_STATUS(EFIAPI* ShutdownAfterEcFlash)();

  // On success the output is also copied over the input, which must have room for it.
  EFI_STATUS(EFIAPI* ExtDataQuery)(ExtDataInputRecord* input, ExtDataOutputRecord* output);
  EFI_STATUS(EFIAPI* ExtDataWrite)(ExtDataType type, uint32_t bufferAddress, size_t* size,
                                   size_t* control, uint8_t action);
  EFI_STATUS(EFIAPI* ExtDataRead)(ExtDataType type, uint32_t bufferAddress, size_t* size,
                                  uint64_t* address);
};
static_assert(sizeof(FlashChipsetServicesProtocol) == 184);
static_assert(offsetof(FlashChipsetServicesProtocol, ToolTerminated) == 0x58);

}  // namespace qyx
