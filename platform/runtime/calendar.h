// The Gregorian calendar.
#pragma once

#include <cstdint>

namespace qyx {

constexpr bool IsLeapYear(uint32_t year) {
  return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

}  // namespace qyx
