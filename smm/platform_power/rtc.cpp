#include "smm/platform_power/rtc.h"

#include <algorithm>

#include "include/secure_flash.h"
#include "include/variables.h"
#include "library/chipset/cmos.h"
#include "library/chipset/timer.h"
#include "smm/platform_power/registers.h"

namespace qyx::platform_power {
namespace {

// The standard bank again, by ports that leave the NMI mask alone.
constexpr CmosBank Rtc{Port8{0x74}, Port8{0x75}};

constexpr uint8_t UpdateInProgress = Bit(7);  // Register A
constexpr uint8_t BinaryMode = Bit(2);        // Register B
constexpr uint8_t AlarmInterrupt = Bit(5);
constexpr BitField DayAlarm{0, 6};  // Register D
constexpr uint8_t TimeValid = Bit(7);

// An update takes about two milliseconds.
constexpr unsigned UpdatePolls = 1000;
constexpr unsigned MicrosecondsPerPoll = 100;

bool HoldsTime(RtcRegister name) { return name < RtcRegister::A; }

void WriteRaw(RtcRegister name, uint8_t value) { CmosWrite8(Rtc, std::to_underlying(name), value); }

uint8_t ReadWithoutWait(RtcRegister name) { return CmosRead8(Rtc, std::to_underlying(name)); }

Result<uint8_t> ReadRaw(RtcRegister name) {
  for (unsigned poll = 0; poll < UpdatePolls; ++poll) {
    if (!HoldsTime(name) || (ReadWithoutWait(RtcRegister::A) & UpdateInProgress) == 0)
      return ReadWithoutWait(name);
    PmTimerStall(MicrosecondsPerPoll);
  }
  return EFI_TIMEOUT;
}

void StartAlarm() {
  RtcWrite(RtcRegister::B, ReadWithoutWait(RtcRegister::B) | AlarmInterrupt);
  Pm1Status.Or(RtcEvent);
  Pm1Enable.Or(RtcEvent);
}

}  // namespace

Result<uint8_t> RtcRead(RtcRegister name) {
  const uint8_t value = TRY(ReadRaw(name));
  return HoldsTime(name) ? FromBcd(value) : value;
}

void RtcWrite(RtcRegister name, uint8_t value) {
  WriteRaw(name, HoldsTime(name) ? ToBcd(value) : value);
}

void SetRtcAlarm(const RtcAlarm& alarm) {
  RtcWrite(RtcRegister::HourAlarm, alarm.hour);
  RtcWrite(RtcRegister::MinuteAlarm, alarm.minute);
  RtcWrite(RtcRegister::SecondAlarm, alarm.second);
  if (alarm.day) {
    const uint8_t previous = ReadWithoutWait(RtcRegister::D);
    RtcWrite(RtcRegister::D, DayAlarm.With(previous, ToBcd(*alarm.day)) | TimeValid);
  }
  StartAlarm();
}

void EnableAlarmInterrupt() {
  constexpr uint8_t Index = std::to_underlying(RtcRegister::B);
  CmosWriteStandard(Index, CmosReadStandard(Index) | AlarmInterrupt);
  Pm1Enable.Or(RtcEvent);
}

EFI_STATUS ArmSecureFlashWake(uint8_t seconds) {
  const bool isBinary = (CmosReadStandard(std::to_underlying(RtcRegister::B)) & BinaryMode) != 0;
  if (TRY(ReadVariableAs<SecureFlashInfo>(SecureFlashInfoVariable)).ready == 0)
    return EFI_SUCCESS;

  const auto read = [isBinary](RtcRegister name) {
    return isBinary ? ReadRaw(name) : RtcRead(name);
  };
  const unsigned second = TRY(read(RtcRegister::Second)) + std::max(seconds % 16, 1);
  const unsigned minute = TRY(read(RtcRegister::Minute)) + second / 60;
  const unsigned hour = TRY(read(RtcRegister::Hour)) + minute / 60;

  const auto write = isBinary ? WriteRaw : RtcWrite;
  write(RtcRegister::SecondAlarm, second % 60);
  write(RtcRegister::MinuteAlarm, minute % 60);
  write(RtcRegister::HourAlarm, hour % 24);
  StartAlarm();
  return EFI_SUCCESS;
}

void AdvanceCentury() {
  constexpr uint8_t CenturyWithNmiMasked = 0x32 | Bit(7);
  const uint8_t century = FromBcd(CmosRead8(StandardCmos, CenturyWithNmiMasked));
  StandardCmos.data.Write(ToBcd((century + 1) % 100));
}

}  // namespace qyx::platform_power
