// Checking and stepping dates and times.
#pragma once

#include "displayengine/values/step_direction.h"
#include "platform/runtime/calendar.h"
#include "platform/runtime/string.h"
#include "platform/uefi/base.h"

namespace qyx::canvas {

// The years that the user can choose from.
inline constexpr int32_t DateYearMin = 2000;
inline constexpr int32_t DateYearMax = 2099;

enum class DateTimeField : uint8_t { Year, Month, Day, Hour, Minute, Second };

constexpr bool IsDateField(DateTimeField field) { return field <= DateTimeField::Day; }

bool IsValidDate(const EFI_TIME& time);
bool IsValidTime(const EFI_TIME& time);

// "JAN" to "DEC"; empty for a month that does not exist.
StringView MonthName(uint32_t month);
// "SUN" to "SAT"; empty for a month that does not exist.
StringView WeekdayOfDate(int32_t year, int32_t month, int32_t day);

int32_t GetField(const EFI_TIME& time, DateTimeField field);
void SetField(EFI_TIME& time, DateTimeField field, int32_t value);

struct FieldRange {
  int32_t first;
  int32_t last;
};

// A day's range depends on the month. A month that does not exist is given 31 days.
FieldRange RangeOfField(const EFI_TIME& time, DateTimeField field);

// Lowers the day until the date is valid. False, with nothing changed, when no day makes it so.
bool FitDayToMonth(EFI_TIME& time);

// Steps one field and wraps at its ends; a day that the new month lacks becomes its last.
// EFI_ABORTED, with nothing changed, when that gives no valid date.
EFI_STATUS StepDateTimeField(DateTimeField field, StepDirection direction, EFI_TIME& time);

}  // namespace qyx::canvas
