// The chipset's registers that the flash services use besides the flash's own: the HPET, the host
// bridge's PAM registers and the SATA controller's port enables. As the chipset driver and the
// board's model know them.
#pragma once

#include "platform/runtime/bits.h"

namespace qyx {

// A build setting: where the HPET's registers lie.
inline constexpr uint64_t HpetBase = 0xFED00000;
inline constexpr uint64_t HpetConfiguration = HpetBase + 0x10;
inline constexpr uint32_t HpetEnable = Bit(0);
inline constexpr uint64_t HpetMainCounter = HpetBase + 0xF0;
inline constexpr uint32_t HpetTicksPerMicrosecond = 24;

// The configuration mechanism through I/O ports, by which the PAM registers are reached.
inline constexpr uint16_t PciConfigAddressPort = 0xCF8;
inline constexpr uint16_t PciConfigDataPort = 0xCFC;
inline constexpr uint32_t PciConfigEnable = Bit(31);
// The first of the host bridge's seven, in its configuration space.
inline constexpr uint8_t FirstPamRegister = 0x80;

// In the SATA controller's configuration space.
inline constexpr uint16_t SataSubClass = 0x0A;
inline constexpr uint16_t SataPortEnables = 0x94;

}  // namespace qyx
