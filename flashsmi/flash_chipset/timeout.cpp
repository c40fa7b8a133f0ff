#include "flashsmi/flash_chipset/timeout.h"

#include "include/flash_chipset_registers.h"
#include "platform/hardware/io.h"

namespace qyx::flash_chipset {
namespace {

constexpr Mmio32 Configuration{HpetConfiguration};
constexpr Mmio32 Counter{HpetMainCounter};
// No bus is fast enough to read one tick this often.
constexpr unsigned ReadingsOfStoppedCounter = 1000;

uint32_t StartCounter() {
  Configuration.Or(HpetEnable);
  return Counter.Read();
}

}  // namespace

Timeout::Timeout(uint32_t microseconds)
    : ticks_(microseconds * HpetTicksPerMicrosecond), start_(StartCounter()) {}

bool Timeout::HasPassed() {
  const uint32_t elapsed = Counter.Read() - start_;
  if (elapsed == 0)
    ++readingsOfStart_;
  return ticks_ == 0 || elapsed > ticks_ || readingsOfStart_ > ReadingsOfStoppedCounter;
}

}  // namespace qyx::flash_chipset
