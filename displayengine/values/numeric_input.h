// The limits of a number that is being typed or stepped.
#pragma once

#include <cstdint>

namespace qyx::canvas {

// A maximum of 0 is no limit.
constexpr uint64_t EffectiveMaximum(uint64_t maximum) {
  return maximum == 0 ? UINT64_MAX : maximum;
}

// Whether `value` lies in the range, or can come to with more digits of `base` after it.
bool IsNumericInputReachable(uint64_t value, uint64_t minimum, uint64_t maximum, unsigned base);

}  // namespace qyx::canvas
