#include "formbrowser/values/clock.h"

#include "formbrowser/browser.h"
#include "platform/runtime/protocol.h"
#include "platform/uefi/status_code.h"

namespace qyx::browser {
namespace {

enum class Clock : uint8_t { None, RealTime, WakeUp };

// The flags of date and time questions agree.
Clock ClockOf(const StatementRecord& question) {
  if (!question.IsDateOrTime())
    return Clock::None;
  switch (question.flags & EFI_QF_DATE_STORAGE) {
    case QF_DATE_STORAGE_TIME:
      return Clock::RealTime;
    case QF_DATE_STORAGE_WAKEUP:
      return Clock::WakeUp;
    default:
      return Clock::None;
  }
}

Result<EFI_TIME> Read(Clock clock) {
  EFI_TIME time{};
  BOOLEAN enabled = false;
  BOOLEAN pending = false;
  TRY(clock == Clock::RealTime ? RuntimeServices().GetTime(&time, nullptr)
                               : RuntimeServices().GetWakeupTime(&enabled, &pending, &time));
  return time;
}

EFI_HII_DATE DateOf(const EFI_TIME& time) { return {time.Year, time.Month, time.Day}; }

}  // namespace

EFI_STATUS ReadClockQuestion(StatementRecord& question) {
  const Clock clock = ClockOf(question);
  if (clock == Clock::None)
    return EFI_SUCCESS;
  const EFI_TIME time = TRY(Read(clock));
  if (question.operand == EFI_IFR_DATE_OP)
    question.hiiValue.value.date = DateOf(time);
  else
    question.hiiValue.value.time = {time.Hour, time.Minute, time.Second};
  return EFI_SUCCESS;
}

EFI_STATUS WriteClockQuestion(const StatementRecord& question) {
  const Clock clock = ClockOf(question);
  if (clock == Clock::None)
    return EFI_SUCCESS;

  EFI_TIME time = TRY(Read(clock));
  const EFI_HII_DATE oldDate = DateOf(time);
  const EFI_IFR_TYPE_VALUE& value = question.hiiValue.value;
  if (question.operand == EFI_IFR_DATE_OP) {
    time.Year = value.date.Year;
    time.Month = value.date.Month;
    time.Day = value.date.Day;
  } else {
    time.Hour = value.time.Hour;
    time.Minute = value.time.Minute;
    time.Second = value.time.Second;
  }
  if (clock == Clock::WakeUp)
    return RuntimeServices().SetWakeupTime(/*Enable=*/true, &time);

  TRY(RuntimeServices().SetTime(&time));
  const EFI_HII_DATE newDate = DateOf(time);
  if (!Equal(BytesOf(oldDate), BytesOf(newDate)))
    ReportSettingChange({SettingChangeData::Kind::Date, question.display.prompt, oldDate, newDate});
  return EFI_SUCCESS;
}

void ReportSettingChange(const SettingChangeData& data) {
  const BrowserSettings& settings = Browser().settings;
  if (!settings.rtcChangeStatusCode || !settings.progressCodesEnabled)
    return;
  const auto* reporter = FindProtocol<EFI_STATUS_CODE_PROTOCOL>();
  if (!reporter)
    return;
  const struct {
    EFI_STATUS_CODE_DATA header;
    SettingChangeData data;
  } report{{sizeof(EFI_STATUS_CODE_DATA), sizeof data, SettingChangeDataGuid}, data};
  (void)reporter->ReportStatusCode(EFI_PROGRESS_CODE, SettingChangeProgressCode, 0, nullptr,
                                   &report.header);
}

}  // namespace qyx::browser
