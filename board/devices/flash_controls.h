// The further registers that the chipset's flash services use.
#pragma once

#include "board/devices/pci_config.h"
#include "include/flash_chipset_registers.h"

namespace qyx::board {

// The processor has the feature, and it is off.
struct BiosGuardRegisters {
  bool Access(BusAccess& access);

  uint64_t platformInfo = uint64_t{1} << 35;  // MSR 0xCE
  uint64_t control = 0;                       // MSR 0x110: locked in bit 0, enabled in bit 1.
  uint64_t result = 0;                        // MSR 0x115
};

// The host bridge's registers 0x80-0x87, behind ports 0xCF8 and 0xCFC. Other uses of these ports
// are left to the emulator.
class PamRegisters {
 public:
  bool Access(BusAccess& access);

  std::array<std::array<uint8_t, 4>, 2> dwords{};

 private:
  size_t selected_ = SIZE_MAX;
};

// Time passes by a millisecond with each read of the counter, which is about to wrap at first.
struct Hpet {
  bool Access(BusAccess& access);

  uint32_t configuration = 0;
  uint32_t counter = 0xFFFF0000;
  uint32_t ticksPerRead = 24'000;
};

struct FlashControls {
  FlashControls();

  bool Access(BusAccess& access);

  BiosGuardRegisters biosGuard;
  PamRegisters pam;
  PciConfig sata{{0, 23, 0}, PciConfig::Intel, 0xA0D3};
  uint32_t extendedTestMode3 = 0;  // In the PMC: `ExtendedTestMode3`.
};

}  // namespace qyx::board
