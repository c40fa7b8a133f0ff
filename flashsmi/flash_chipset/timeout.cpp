#include "flashsmi/flash_chipset/timeout.h"

#include "platform/hardware/io.h"
#include "platform/runtime/bits.h"

namespace qyx::flash_chipset {
namespace {

// A build setting.
constexpr uint64_t HpetBase = 0xFED00000;
constexpr Mmio32 HpetConfiguration{HpetBase + 0x10};
constexpr uint32_t HpetEnable = Bit(0);
constexpr Mmio32 HpetCounter{HpetBase + 0xF0};
constexpr uint32_t TicksPerMicrosecond = 24;
// No bus is fast enough to read one tick this often.
constexpr unsigned ReadingsOfStoppedCounter = 1000;

uint32_t StartCounter() {
  HpetConfiguration.Or(HpetEnable);
  return HpetCounter.Read();
}

}  // namespace

Timeout::Timeout(uint32_t microseconds)
    : ticks_(microseconds * TicksPerMicrosecond), start_(StartCounter()) {}

bool Timeout::HasPassed() {
  const uint32_t elapsed = HpetCounter.Read() - start_;
  if (elapsed == 0)
    ++readingsOfStart_;
  return ticks_ == 0 || elapsed > ticks_ || readingsOfStart_ > ReadingsOfStoppedCounter;
}

}  // namespace qyx::flash_chipset
