#include "library/chipset/timer.h"

#include "library/chipset/chipset.h"
#include "platform/hardware/cpu.h"

namespace qyx {
namespace {

constexpr uint64_t PmTicksPer100Microseconds = 358;
// No bus is fast enough to read one tick this often.
constexpr unsigned ReadingsOfStoppedTimer = 1000;

constexpr Port8 PitChannel2{0x42};
constexpr Port8 PitControl{0x43};
constexpr uint8_t LatchChannel2Status = 0xE8;
constexpr uint8_t SelectChannel2 = 0x80;
constexpr uint8_t ModeMask = 0x3F;
constexpr uint8_t OneShotMode = 0x30;     // Low then high byte, mode 0.
constexpr uint8_t SquareWaveMode = 0x36;  // Low then high byte, mode 3: the speaker's tone.
constexpr uint16_t OneMillisecond = 0x04A9;
constexpr uint16_t SpeakerToneCount = 0x0500;

constexpr Port8 SpeakerControl{0x61};
constexpr uint8_t Channel2Gate = Bit(0);
constexpr uint8_t SpeakerOn = Bit(1);
constexpr uint8_t Channel2Output = Bit(5);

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
  PitControl.Write(LatchChannel2Status);
  const uint8_t mode = PitChannel2.Read() & ModeMask;

  SpeakerControl.Write((speakerControl & ~SpeakerOn) | Channel2Gate);
  PitControl.Write(SelectChannel2 | OneShotMode);
  LoadChannel2(OneMillisecond);
  const uint64_t start = ReadTsc();
  while ((SpeakerControl.Read() & Channel2Output) == 0) {
  }
  const uint64_t end = ReadTsc();

  PitControl.Write(SelectChannel2 | mode);
  if (mode == SquareWaveMode)
    LoadChannel2(SpeakerToneCount);
  SpeakerControl.Write(speakerControl);
  return (end - start) * 1000;
}

}  // namespace qyx
