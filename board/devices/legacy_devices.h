// The devices of every PC, as far as the drivers use them: the ACPI registers, channel 2 of the
// PIT, the master interrupt mask and the standard CMOS bank with the clock.
#pragma once

#include "board/devices/bus.h"
#include "board/devices/cmos.h"
#include "board/devices/power_management.h"
#include "include/pc_ports.h"

namespace qyx::board {

// Channel 2 at ports 0x42 and 0x43, with its gate and its output in port 0x61. Time passes by one
// microsecond with each read of that port.
class SpeakerTimer {
 public:
  static constexpr bool Claims(uint16_t port) {
    return port == CounterPort || port == ControlPort || port == SpeakerControlPort;
  }
  uint8_t Read(uint16_t port);
  void Write(uint16_t port, uint8_t value);

  uint8_t mode = PitSquareWaveMode;  // Bits 0-5 of the control word.
  uint16_t count = 0;
  uint8_t speakerControl = 0;

 private:
  static constexpr uint16_t CounterPort = PitChannel2.Address();
  static constexpr uint16_t ControlPort = PitControl.Address();
  static constexpr uint16_t SpeakerControlPort = SpeakerControl.Address();

  bool highByteNext_ = false;
  uint32_t microsecondsLeft_ = 0;
};

struct LegacyDevices {
  bool Access(BusAccess& access);

  // False on the virtual board, where the emulator has the real ones.
  bool present = true;

  // The port shows 24 bits. Time passes with each read, in steps that keep long waits cheap.
  uint64_t pmTimerTicks = 0;
  uint32_t pmTimerTicksPerRead = 64;

  SpeakerTimer speakerTimer;
  uint8_t masterInterruptMask = 0;
  FixedPowerRegisters power;

  // The clock stands still. Its registers are these bytes, also behind ports 0x74 and 0x75.
  Cmos<128> standardCmos{StandardCmos};
  // For this many more reads of register A an update is in progress, and the time is garbage.
  uint32_t clockUpdateReads = 0;

 private:
  bool AccessClock(BusAccess& access);
};

}  // namespace qyx::board
