// A limit of time, measured on the main counter of the HPET.
#pragma once

#include <cstdint>

namespace qyx::flash_chipset {

class Timeout {
 public:
  // Up to one turn of the counter, which takes almost three minutes.
  explicit Timeout(uint32_t microseconds);

  // Polls until `condition` holds. It is asked at least once.
  bool WaitFor(auto condition) {
    while (!condition()) {
      if (HasPassed())
        return false;
    }
    return true;
  }

 private:
  bool HasPassed();

  uint32_t ticks_;
  uint32_t start_;
  unsigned readingsOfStart_ = 0;
};

}  // namespace qyx::flash_chipset
