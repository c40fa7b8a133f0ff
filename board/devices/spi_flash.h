// What an SPI part and its controller tell about the flash: the descriptor, SFDP and the JEDEC id.
// Erasing and programming are the business of the chipset's SPI service, on `Flash::cells`.
#pragma once

#include <array>
#include <span>

#include "board/devices/bus.h"

namespace qyx::board {

// One 16 MB component: the descriptor, then the ME region up to 4 MB, then the BIOS region.
class SpiFlash {
 public:
  static constexpr size_t BiosRegion = 1;
  static constexpr uint32_t AbsentRegion = 0x00007FFF;
  static constexpr size_t BasicTableAddress = 0x30;  // In `sfdp`.

  SpiFlash();

  // The controller's registers, at `Pch::SpiBar`.
  bool Access(BusAccess& access);

  // False for a range beyond the data.
  [[nodiscard]] bool ReadSfdp(uint32_t address, std::span<uint8_t> bytes) const;
  [[nodiscard]] bool ReadJedecId(std::span<uint8_t> bytes) const;

  // Sets a DWORD of the JESD216 basic table, counted from 1 as there.
  void SetBasicParameter(size_t number, uint32_t value);

  uint8_t componentCount = 1;
  uint8_t densities = 0x05;  // A nibble for each component: 512 KB << n.
  // The limit in the high half and the base in the low, in units of 4 KB.
  std::array<uint32_t, 17> regions;
  uint16_t regionAccess = 0x0A0B;  // The BIOS may read the descriptor, and not touch the ME.

  std::array<uint8_t, 4> jedecId{0xEF, 0x40, 0x18, 0x00};
  std::array<uint8_t, 256> sfdp;

 private:
  uint32_t ReadDescriptor() const;

  uint32_t descriptorControl_ = 0;
};

}  // namespace qyx::board
