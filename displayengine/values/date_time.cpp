#include "displayengine/values/date_time.h"

#include <array>

namespace qyx::canvas {
namespace {

using enum DateTimeField;

struct MonthInfo {
  StringView name;
  int32_t days;
};

constexpr std::array<MonthInfo, 12> Months{{
    {u"JAN", 31},
    {u"FEB", 28},
    {u"MAR", 31},
    {u"APR", 30},
    {u"MAY", 31},
    {u"JUN", 30},
    {u"JUL", 31},
    {u"AUG", 31},
    {u"SEP", 30},
    {u"OCT", 31},
    {u"NOV", 30},
    {u"DEC", 31},
}};
constexpr uint32_t February = 2;
constexpr int32_t LongestMonth = 31;

bool IsMonth(uint32_t month) { return month >= 1 && month <= Months.size(); }

int32_t DaysInMonth(const EFI_TIME& time) {
  if (!IsMonth(time.Month))
    return LongestMonth;
  return Months[time.Month - 1].days + (time.Month == February && IsLeapYear(time.Year) ? 1 : 0);
}

bool IsInRange(const EFI_TIME& time, DateTimeField field) {
  const FieldRange range = RangeOfField(time, field);
  const int32_t value = GetField(time, field);
  return value >= range.first && value <= range.last;
}

}  // namespace

bool IsValidDate(const EFI_TIME& time) {
  return IsInRange(time, Year) && IsInRange(time, Month) && IsInRange(time, Day);
}

bool IsValidTime(const EFI_TIME& time) {
  return IsInRange(time, Hour) && IsInRange(time, Minute) && IsInRange(time, Second);
}

StringView MonthName(uint32_t month) {
  return IsMonth(month) ? Months[month - 1].name : StringView{};
}

StringView WeekdayOfDate(int32_t year, int32_t month, int32_t day) {
  constexpr StringView Names[] = {u"SUN", u"MON", u"TUE", u"WED", u"THU", u"FRI", u"SAT"};
  if (MonthName(month).empty())
    return {};
  // Counted from March, the leap day ends the year. The calendar repeats after 400 years, which
  // keeps the year 0 from going negative.
  const int32_t early = month <= 2 ? 1 : 0;
  const int32_t y = year + 400 - early;
  const int32_t m = month + 12 * early;
  return Names[(day + (13 * m - 27) / 5 + y + y / 4 - y / 100 + y / 400) % 7];
}

int32_t GetField(const EFI_TIME& time, DateTimeField field) {
  const std::array<int32_t, 6> fields{time.Year, time.Month,  time.Day,
                                      time.Hour, time.Minute, time.Second};
  return fields[std::to_underlying(field)];
}

void SetField(EFI_TIME& time, DateTimeField field, int32_t value) {
  if (field == Year) {
    time.Year = static_cast<uint16_t>(value);
    return;
  }
  const std::array byteFields{&time.Month, &time.Day, &time.Hour, &time.Minute, &time.Second};
  *byteFields[std::to_underlying(field) - std::to_underlying(Month)] = static_cast<uint8_t>(value);
}

FieldRange RangeOfField(const EFI_TIME& time, DateTimeField field) {
  switch (field) {
    case Year:
      return {DateYearMin, DateYearMax};
    case Month:
      return {1, Months.size()};
    case Day:
      return {1, DaysInMonth(time)};
    case Hour:
      return {0, 23};
    default:
      return {0, 59};
  }
}

bool FitDayToMonth(EFI_TIME& time) {
  EFI_TIME fitted = time;
  SetField(fitted, Day, std::min<int32_t>(time.Day, DaysInMonth(time)));
  if (!IsValidDate(fitted))
    return false;
  time = fitted;
  return true;
}

EFI_STATUS StepDateTimeField(DateTimeField field, StepDirection direction, EFI_TIME& time) {
  if (field > Second)
    return EFI_INVALID_PARAMETER;
  const FieldRange range = RangeOfField(time, field);
  const int32_t value = GetField(time, field);

  // A date wraps only at the ends of its range: one outside it steps on, and is then refused
  // unless the step has brought it back in. A clock wraps whatever it held.
  const bool exactEnds = IsDateField(field);
  const bool atLast = exactEnds ? value == range.last : value >= range.last;
  const bool atFirst = exactEnds ? value == range.first : value <= range.first;
  EFI_TIME stepped = time;
  if (direction == StepDirection::Increase)
    SetField(stepped, field, atLast ? range.first : value + 1);
  else
    SetField(stepped, field, atFirst ? range.last : value - 1);
  if (IsDateField(field) && !FitDayToMonth(stepped))
    return EFI_ABORTED;
  time = stepped;
  return EFI_SUCCESS;
}

}  // namespace qyx::canvas
