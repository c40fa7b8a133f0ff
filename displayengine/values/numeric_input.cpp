#include "displayengine/values/numeric_input.h"

namespace qyx::canvas {

bool IsNumericInputReachable(uint64_t value, uint64_t minimum, uint64_t maximum, unsigned base) {
  // Leading zeros rule nothing out.
  if (value == 0)
    return true;

  // What the number can be with the digits so far, with one more, with two more...
  uint64_t lowest = value;
  uint64_t highest = value;
  while (lowest <= EffectiveMaximum(maximum)) {
    if (highest >= minimum)
      return true;
    if (lowest > UINT64_MAX / base)
      return false;
    lowest *= base;
    const uint64_t topDigit = base - 1;
    highest = highest > (UINT64_MAX - topDigit) / base ? UINT64_MAX : highest * base + topDigit;
  }
  return false;
}

}  // namespace qyx::canvas
