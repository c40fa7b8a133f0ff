#include "displayengine/setup/dialogs/date_time_dialog.h"

#include "displayengine/browser/browser_events.h"
#include "displayengine/setup/part.h"
#include "displayengine/setup/templates.h"

namespace qyx::canvas {
namespace {

// Storage may hold anything, and a picker shows nothing for a number outside its list.
EFI_TIME HiiValueToTime(const HiiValue& value) {
  EFI_TIME time{};
  if (value.type == EFI_IFR_TYPE_DATE) {
    const EFI_HII_DATE date = value.value.date;
    time = {.Year = date.Year, .Month = date.Month, .Day = date.Day};
  } else {
    const EFI_HII_TIME clock = value.value.time;
    time = {.Hour = clock.Hour, .Minute = clock.Minute, .Second = clock.Second};
  }
  using enum DateTimeField;
  for (const DateTimeField field : {Year, Month, Day, Hour, Minute, Second}) {
    const auto [first, last] = RangeOfField(time, field);
    SetField(time, field, std::clamp(GetField(time, field), first, last));
  }
  return time;
}

HiiValue TimeToHiiValue(const EFI_TIME& time, HiiValue value) {
  if (value.type == EFI_IFR_TYPE_DATE)
    value.value.date = {time.Year, time.Month, time.Day};
  else
    value.value.time = {time.Hour, time.Minute, time.Second};
  return value;
}

}  // namespace

DateTimeDialog::DateTimeDialog(DialogRequestCopy&& request, DisplayEngine& mainWindow)
    : SetupDialog(DateTimeDialogMarkup, std::move(request), mainWindow) {}

void DateTimeDialog::Fill() {
  ShowTitle(TitleSource::Prompt);
  Center();
  Control* area = FindControl(u"Content");
  if (area == nullptr || !Request().question)
    return;
  const HiiValue& value = Request().question->value;
  if (value.type == EFI_IFR_TYPE_DATE)
    picker_ = AppendControl<DateItem>(*area);
  else
    picker_ = AppendControl<TimeItem>(*area);
  if (picker_ == nullptr)
    return;
  picker_->SetValue(HiiValueToTime(value));
  picker_->Focus();
}

void DateTimeDialog::OnControlUsed(Control& sender) {
  if (&sender == picker_) {
    Part{*this, u"ok"}.Focus();
  } else if (sender.Name() == u"ok" && picker_ != nullptr) {
    const EditedQuestion& question = *Request().question;
    (void)Answer(TimeToHiiValue(picker_->Value(), question.value), question.pageId,
                 question.questionId);
  } else {
    SendCloseDialogEvent();
  }
}

}  // namespace qyx::canvas
