// Reads, writes and erases the firmware flash. The platform installs it in the SMM and in the
// boot-services protocol database.
#pragma once

#include "include/flash_device.h"
#include "platform/uefi/base.h"

namespace qyx {

// Addresses are in the form that the flash tools use; see `ConvertAddress`.
struct FlashAccessProtocol {
  static constexpr EFI_GUID Guid = "2970687c-618c-4de5-b8f9-6c7576dca83d"_guid;

  EFI_STATUS(EFIAPI* GetFlashInfo)(FlashAccessProtocol* self, FlashDeviceContext* context);
  EFI_STATUS(EFIAPI* Read)(FlashAccessProtocol* self, size_t address, size_t offset, size_t* size,
                           void* buffer);
  // The range must have been erased.
  EFI_STATUS(EFIAPI* Write)(FlashAccessProtocol* self, size_t address, size_t* size,
                            const void* buffer);
  EFI_STATUS(EFIAPI* Erase)(FlashAccessProtocol* self, size_t address, size_t* size);
  EFI_STATUS(EFIAPI* GetRegionTable)(FlashAccessProtocol* self, SpiRegionTable* table);
  EFI_STATUS(EFIAPI* GetComponentCount)(FlashAccessProtocol* self, uint8_t* count);
  // Gives an address of the flash device map in the tools' form. On failure keep the input.
  EFI_STATUS(EFIAPI* ConvertAddress)(FlashAccessProtocol* self, size_t address,
                                     uint32_t* converted);
  // Set to 1 before a tool reads or writes, and cleared by the tool's finish commands.
  uint8_t* AccessEnable;
};
static_assert(sizeof(FlashAccessProtocol) == 64);

}  // namespace qyx
