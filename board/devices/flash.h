// The firmware flash: one memory array, mapped just below 4 GB, behind one of three interfaces.
#pragma once

#include "board/devices/bus.h"
#include "board/devices/nor_flash.h"
#include "board/devices/parallel_flash.h"
#include "board/devices/spi_flash.h"
#include "platform/runtime/bits.h"

namespace qyx::board {

struct Flash {
  enum class Kind : uint8_t { Spi, Lpc, Fwh };

  static constexpr AddressRange Window{(uint64_t{1} << 32) - NorFlash::Size, NorFlash::Size};

  static constexpr uint32_t OffsetOf(uint64_t address) {
    return static_cast<uint32_t>(address - Window.base);
  }

  // An SPI part ignores writes to the window.
  bool Access(BusAccess& access);
  bool CopyFromMemory(uint64_t address, std::span<uint8_t> destination);

  Kind kind = Kind::Spi;
  NorFlash cells;
  SpiFlash spi;
  LpcFlash lpc;
  FwhFlash fwh;
};

}  // namespace qyx::board
