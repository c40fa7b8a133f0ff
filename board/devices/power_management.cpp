#include "board/devices/power_management.h"

#include "board/devices/plain_register.h"

namespace qyx::board {
namespace {

constexpr uint16_t Pm1StatusPort = 0x1800;
constexpr uint16_t Pm1EnablePort = 0x1802;
constexpr uint16_t Pm1ControlPort = 0x1804;
constexpr uint16_t SmiEnablePort = 0x1830;
constexpr uint16_t Register38Port = 0x1838;
constexpr uint16_t GpeEnablePort = 0x187C;
constexpr uint16_t ResetPort = 0xCF9;
constexpr uint64_t PmcRegister3300Address = 0xFDC43300;
constexpr uint32_t SmmCapabilitiesMsr = 0x17D;

constexpr BitField SleepType{10, 3};
constexpr uint32_t SleepEnable = Bit(13);

}  // namespace

bool FixedPowerRegisters::Access(BusAccess& access) {
  using enum BusSpace;
  if (access.space == Port && access.IsWrite() && access.address == ResetPort) {
    resets.Add(static_cast<uint8_t>(access.value));
    return true;
  }
  if (uint16_t cleared = 0;
      access.IsWrite() && AccessPlainRegister(access, Port, Pm1StatusPort, cleared)) {
    pm1Status &= ~cleared;
    return true;
  }
  if (AccessPlainRegister(access, Port, Pm1ControlPort, pm1Control)) {
    if ((pm1Control & SleepEnable) != 0)
      sleepTypes.Add(static_cast<uint8_t>(SleepType.Get(pm1Control)));
    pm1Control &= ~SleepEnable;
    return true;
  }
  return AccessPlainRegister(access, Port, Pm1StatusPort, pm1Status) ||
         AccessPlainRegister(access, Port, Pm1EnablePort, pm1Enable) ||
         AccessPlainRegister(access, Port, SmiEnablePort, smiEnable);
}

bool PchPowerRegisters::Access(BusAccess& access) {
  using enum BusSpace;
  return AccessPlainRegister(access, Port, Register38Port, register38) ||
         AccessPlainRegister(access, Port, GpeEnablePort, gpeEnable) ||
         AccessPlainRegister(access, Memory, PmcRegister3300Address, pmcRegister3300) ||
         AccessPlainRegister(access, Msr, SmmCapabilitiesMsr, smmCapabilities);
}

}  // namespace qyx::board
