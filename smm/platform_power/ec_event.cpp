// The SMI of the embedded controller, which leaves its wishes in one byte of its RAM.
#include "include/pc_ports.h"
#include "include/platform_power.h"
#include "library/chipset/cmos.h"
#include "library/chipset/timer.h"
#include "library/waypoint/waypoint.h"
#include "smm/platform_power/platform_power.h"

namespace qyx::platform_power {
namespace {

constexpr uint8_t FlagsOffset = 0xFD;
constexpr uint8_t AlertFlag = Bit(0);
// A byte of the extended CMOS that is marked with its own index.
constexpr uint8_t AlertMarker = 0xFD;

// Each pad is low while its flag is set.
constexpr std::pair<GpioPad, uint8_t> FlagPads[] = {
    {{0x090B000F}, Bit(1)},
    {{0x090B000E}, Bit(2)},
    {{0x090B000C}, Bit(3)},
};

void Beep() {
  constexpr uint8_t Sounding = Channel2Gate | SpeakerOn;
  constexpr uint64_t Microseconds = 200'000;
  SpeakerControl.Or(Sounding);
  PmTimerStall(Microseconds);
  SpeakerControl.Clear(Sounding);
  PmTimerStall(Microseconds);
}

void SoundAlert(uint8_t flags) {
  (void)EcChannel2SendB7();
  Beep();
  Beep();
  (void)EcChannel2SendB8();
  CmosWrite8(ExtendedCmos, AlertMarker, AlertMarker);
  (void)EcWriteRam(FlagsOffset, flags & ~AlertFlag);
}

bool IsHandledAtWaypoint() {
  WaypointData data;
  return Succeeded(WaypointTrigger(EcEventWaypoint, data)) &&
         data.status == WaypointStatus::SkipDefault;
}

}  // namespace

void Driver::EcEventHandler(EFI_HANDLE) {
  if (settings_.ecEventWaypoint && IsHandledAtWaypoint())
    return;
  if (uint8_t event = 0; settings_.ecQuery)
    (void)EcCommand(MainEcChannel, ec_command::QueryEvent, {}, MutableBytesOf(event));

  const Result<uint8_t> flags = EcReadRam(FlagsOffset);
  if (!flags)
    return;
  if ((*flags & AlertFlag) != 0)
    SoundAlert(*flags);
  const Gpio gpio{settings_.gpio};
  for (const auto& [pad, flag] : FlagPads)
    (void)gpio.SetPadOutput(pad, (*flags & flag) == 0 ? 1 : 0);
}

}  // namespace qyx::platform_power
