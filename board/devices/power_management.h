// The PCH's power-management registers and its reset port.
#pragma once

#include "board/devices/bus.h"
#include "board/devices/history.h"

namespace qyx::board {

// What every PC has. On the virtual board the emulator's own registers take its place.
struct FixedPowerRegisters {
  bool Access(BusAccess& access);

  uint16_t pm1Status = 0;  // Writing a one clears a bit.
  uint16_t pm1Enable = 0;
  uint32_t pm1Control = 0;
  uint32_t smiEnable = 0x21;  // SMIs are on, and the command port raises one.

  History<uint8_t, 8> sleepTypes;  // One for each write with SLP_EN.
  History<uint8_t, 8> resets;      // What was written to port 0xCF9.
};

// What only this generation has.
struct PchPowerRegisters {
  bool Access(BusAccess& access);

  uint32_t register38 = 0;
  uint32_t gpeEnable = 0;                            // GPE0_EN_127_96
  uint32_t pmcRegister3300 = 0;                      // At private configuration port 0xC4.
  uint64_t smmCapabilities = 0x0300'0000'0000'0000;  // The processor's MSR 0x17D.
};

}  // namespace qyx::board
