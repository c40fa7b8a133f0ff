// The chipset's SPI service on the flash model, in DXE and in SMM.
#pragma once

#include "board/devices/flash.h"
#include "include/pch_spi.h"
#include "platform/runtime/guard.h"

namespace qyx::board {

// Any region may be changed: a part that refuses is made with the model's faults.
class PchSpi : public PchSpiProtocol, Pinned {
 public:
  explicit PchSpi(Flash& flash);

  EFI_STATUS Start();

 private:
  EFI_STATUS Write(PchFlashRegion region, uint32_t address, uint32_t count, const uint8_t* data);
  EFI_STATUS Erase(PchFlashRegion region, uint32_t address, uint32_t count);
  EFI_STATUS ReadSfdp(uint8_t component, uint32_t address, uint32_t count, uint8_t* buffer);
  EFI_STATUS ReadJedecId(uint8_t component, uint32_t count, uint8_t* buffer);

  EFI_STATUS CheckRange(PchFlashRegion region, uint32_t address, uint32_t count) const;
  EFI_STATUS CheckComponent(uint8_t component) const;

  Flash& flash_;
};

}  // namespace qyx::board
