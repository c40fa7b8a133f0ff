// The chipset's service for its SPI flash controller.
#pragma once

#include "platform/uefi/base.h"

namespace qyx {

enum class PchFlashRegion : uint32_t {
  WholeFlash = 16,
};

// In the boot-services database. Addresses are linear: offsets into the region.
struct PchSpiProtocol {
  static constexpr EFI_GUID Guid = "00c7d289-1347-4de0-bf42-0e269d0ef34a"_guid;

  uint64_t Revision;
  void* NotUsed;
  EFI_STATUS(EFIAPI* FlashWrite)(PchSpiProtocol* self, PchFlashRegion region, uint32_t address,
                                 uint32_t byteCount, const uint8_t* data);
  EFI_STATUS(EFIAPI* FlashErase)(PchSpiProtocol* self, PchFlashRegion region, uint32_t address,
                                 uint32_t byteCount);
  EFI_STATUS(EFIAPI* FlashReadSfdp)(PchSpiProtocol* self, uint8_t component, uint32_t address,
                                    uint32_t byteCount, uint8_t* buffer);
  EFI_STATUS(EFIAPI* FlashReadJedecId)(PchSpiProtocol* self, uint8_t component, uint32_t byteCount,
                                       uint8_t* buffer);
};
static_assert(sizeof(PchSpiProtocol) == 48);

// The same interface in the SMM database.
struct PchSmmSpiProtocol : PchSpiProtocol {
  static constexpr EFI_GUID Guid = "56521f06-0a62-4822-9963-df019d72c7e1"_guid;
};

}  // namespace qyx
