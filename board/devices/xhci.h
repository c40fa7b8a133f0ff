// The PCH's USB controller, as far as its list of extended capabilities goes, and the host bridge
// that tells where to look for it.
#pragma once

#include "board/devices/pci_config.h"
#include "board/devices/plain_register.h"

namespace qyx::board {

struct HostBridge {
  static constexpr uint16_t PciExpressBar = 0x60;
  static constexpr uint16_t DmiBar = 0x68;

  HostBridge() {
    config.Set(PciExpressBar, PciExpressBase | 1);
    config.Set(DmiBar, uint64_t{0xFEDA0001});
  }

  PciConfig config{{0, 0, 0}, PciConfig::Intel, 0x9A14};
};

struct Xhci {
  static constexpr uint64_t Base = 0xFE200000;
  static constexpr uint64_t CapabilitiesOffset = 0x8000;
  static constexpr size_t LegacyControl = 5;  // An index of `capabilities`.

  Xhci() { config.Set(pci::Bar0, Base | 4); }

  bool Access(BusAccess& access) {
    return config.Access(access) ||
           AccessPlainRegister(access, BusSpace::Memory, Base + 0x10, parameters) ||
           AccessPlainRegister(access, BusSpace::Memory, Base + CapabilitiesOffset, capabilities);
  }

  PciConfig config{{0, 20, 0}, PciConfig::Intel, 0xA0ED};
  uint32_t parameters = CapabilitiesOffset / 4 << 16;  // HCCPARAMS1
  // A supported protocol, and then legacy support with its SMIs on.
  std::array<uint32_t, 8> capabilities{0x02000402, 0, 0, 0, 0x00010001, 0xE000E011};
};

}  // namespace qyx::board
