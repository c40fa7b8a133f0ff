// What identifies the PCH: a Tiger Lake LP with its LPC, SMBus and SPI functions.
#pragma once

#include "board/devices/pci_config.h"
#include "include/pch_gpio.h"

namespace qyx::board {

struct Pch {
  static constexpr uint32_t SpiBar = 0xFE010000;
  static constexpr uint16_t SmbusBaseRegister = 0x20;
  static constexpr uint64_t FlashAccessPcrAddress = 0xFD6E0860;

  Pch() {
    spi.Set(pci::Bar0, SpiBar);
    smbus.Set(SmbusBaseRegister, uint32_t{0xEFA1});
  }

  bool Access(BusAccess& access) {
    if (access.space != BusSpace::Memory || access.address != FlashAccessPcrAddress)
      return lpc.Access(access) || smbus.Access(access) || spi.Access(access);
    if (access.IsWrite())
      flashAccessPcr = static_cast<uint32_t>(access.value);
    access.value = flashAccessPcr;
    return true;
  }

  // A test makes it an H-series PCH by giving `lpc` a device id of 0x43xx.
  const pch_gpio::Layout& GpioLayout() const {
    return lpc.Get<uint16_t>(pci::DeviceId) >> 8 == 0x43 ? pch_gpio::HLayout : pch_gpio::LpLayout;
  }

  PciConfig lpc{{0, 31, 0}, PciConfig::Intel, 0xA082};
  PciConfig smbus{{0, 31, 4}, PciConfig::Intel, 0xA0A3};
  PciConfig spi{{0, 31, 5}, PciConfig::Intel, 0xA0A4};
  uint32_t flashAccessPcr = 0;
};

}  // namespace qyx::board
