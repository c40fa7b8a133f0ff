// The real-time clock and its alarm.
#pragma once

#include <optional>

#include "platform/runtime/result.h"

namespace qyx::platform_power {

enum class RtcRegister : uint8_t {
  Second = 0,
  SecondAlarm = 1,
  Minute = 2,
  MinuteAlarm = 3,
  Hour = 4,
  HourAlarm = 5,
  A = 0x0A,
  B = 0x0B,
  D = 0x0D,
};

// Plain numbers, not BCD.
struct RtcAlarm {
  uint8_t hour;
  uint8_t minute;
  uint8_t second;
  std::optional<uint8_t> day;  // Of the month.
};

// The time and date registers are converted from and to BCD. Reading one of them gives EFI_TIMEOUT
// when the clock never ends its update.
Result<uint8_t> RtcRead(RtcRegister name);
void RtcWrite(RtcRegister name, uint8_t value);

// Sets the alarm, and lets it wake the platform.
void SetRtcAlarm(const RtcAlarm& alarm);

// Lets the alarm wake the platform at whatever time it is set to.
void EnableAlarmInterrupt();

// While an image is staged for a secure flash, sets the alarm to 1 to 15 seconds from now.
EFI_STATUS ArmSecureFlashWake(uint8_t seconds);

void AdvanceCentury();

}  // namespace qyx::platform_power
