#include "board/devices/power_management.h"

#include "board/devices/plain_register.h"
#include "include/power_registers.h"

namespace qyx::board {
namespace {

constexpr uint64_t PmcRegister3300Address = 0xFDC43300;

}  // namespace

bool FixedPowerRegisters::Access(BusAccess& access) {
  using enum BusSpace;
  if (access.space == Port && access.IsWrite() && access.address == ResetControl.Address()) {
    resets.Add(static_cast<uint8_t>(access.value));
    return true;
  }
  if (uint16_t cleared = 0;
      access.IsWrite() && AccessPlainRegister(access, Port, Pm1Status.Address(), cleared)) {
    pm1Status &= ~cleared;
    return true;
  }
  if (AccessPlainRegister(access, Port, Pm1Control.Address(), pm1Control)) {
    if ((pm1Control & SleepEnable) != 0)
      sleepTypes.Add(static_cast<uint8_t>(SleepType.Get(pm1Control)));
    pm1Control &= ~SleepEnable;
    return true;
  }
  return AccessPlainRegister(access, Port, Pm1Status.Address(), pm1Status) ||
         AccessPlainRegister(access, Port, Pm1Enable.Address(), pm1Enable) ||
         AccessPlainRegister(access, Port, SmiEnable.Address(), smiEnable);
}

bool PchPowerRegisters::Access(BusAccess& access) {
  using enum BusSpace;
  return AccessPlainRegister(access, Port, PmRegister38.Address(), register38) ||
         AccessPlainRegister(access, Port, GpeEnable.Address(), gpeEnable) ||
         AccessPlainRegister(access, Memory, PmcRegister3300Address, pmcRegister3300) ||
         AccessPlainRegister(access, Msr, SmmCapabilitiesMsr, smmCapabilities);
}

}  // namespace qyx::board
