#include "library/chipset/timer.h"

#include "include/pc_ports.h"
#include "library/chipset/chipset.h"
#include "platform/hardware/cpu.h"

namespace qyx {
namespace {

constexpr uint64_t PmTicksPer100Microseconds = 358;
// No bus is fast enough to read one tick this often.
constexpr unsigned ReadingsOfStoppedTimer = 1000;

constexpr uint16_t OneMillisecond = PitTicksPerMillisecond;
constexpr uint16_t SpeakerToneCount = 0x0500;

void LoadChannel2(uint16_t count) {
  PitChannel2.Write(static_cast<uint8_t>(count));
  PitChannel2.Write(static_cast<uint8_t>(count >> 8));
}

}  // namespace

void PmTimerStall(uint64_t microseconds) {
  if (microseconds == 0)
    return;
  // One more, because the first tick has already begun.
  const uint64_t ticks = microseconds * PmTicksPer100Microseconds / 100 + 1;
  uint64_t elapsed = 0;
  unsigned equalReadings = 0;
  uint32_t previous = PmTimer.Read();
  while (elapsed < ticks && equalReadings < ReadingsOfStoppedTimer) {
    const uint32_t now = PmTimer.Read();
    elapsed += (now - previous) & PmTimerMask;
    equalReadings = now == previous ? equalReadings + 1 : 0;
    previous = now;
  }
}

uint64_t CalculateTscFrequency() {
  const InterruptsDisabled interrupts;
  const uint8_t speakerControl = SpeakerControl.Read();
  PitControl.Write(PitLatchChannel2Status);
  const uint8_t mode = PitChannel2.Read() & PitModeMask;

  SpeakerControl.Write((speakerControl & ~SpeakerOn) | Channel2Gate);
  PitControl.Write(PitSelectChannel2 | PitOneShotMode);
  LoadChannel2(OneMillisecond);
  const uint64_t start = ReadTsc();
  while ((SpeakerControl.Read() & Channel2Output) == 0) {
  }
  const uint64_t end = ReadTsc();

  PitControl.Write(PitSelectChannel2 | mode);
  if (mode == PitSquareWaveMode)
    LoadChannel2(SpeakerToneCount);
  SpeakerControl.Write(speakerControl);
  return (end - start) * 1000;
}

}  // namespace qyx
