#include "displayengine/setup/developer/profiler.h"

#include "displayengine/setup/engine_context.h"
#include "library/chipset/timer.h"
#include "platform/hardware/cpu.h"

namespace qyx::canvas {
namespace {

constexpr uint64_t NanosecondsPerSecond = 1'000'000'000;

// In the order of Profiler::Unit.
constexpr struct {
  StringView name;
  uint64_t nanoseconds;
} Units[] = {{u"MilliSec", 1'000'000}, {u"MicroSec", 1'000}, {u"NanoSec", 1}};

}  // namespace

void Profiler::ProfilerStart(size_t slot, Profiling profiling) {
  if (IsCounted(slot, profiling))
    slots_[slot].start = ReadTsc();
}

uint64_t Profiler::ProfilerStop(size_t slot, Profiling profiling) {
  if (!IsCounted(slot, profiling))
    return 0;
  const uint64_t elapsed = ReadTsc() - slots_[slot].start;
  slots_[slot].ticks += elapsed;
  ++slots_[slot].count;
  return InUnit(elapsed);
}

uint64_t Profiler::ProfilerRead(size_t slot, Profiling profiling, AfterReading after) {
  if (!IsCounted(slot, profiling))
    return 0;
  const uint64_t sum = InUnit(slots_[slot].ticks);
  if (after == AfterReading::Reset)
    slots_[slot] = {.start = slots_[slot].start};
  return sum;
}

EFI_STATUS Profiler::ProfilerSetUnit(Unit unit) {
  if (std::to_underlying(unit) >= std::size(Units))
    return EFI_UNSUPPORTED;
  unit_ = unit;
  return EFI_SUCCESS;
}

StringView Profiler::UnitName() const { return Units[std::to_underlying(unit_)].name; }

uint64_t Profiler::InUnit(uint64_t ticks) const {
  return Nanoseconds(ticks) / Units[std::to_underlying(unit_)].nanoseconds;
}

uint64_t Profiler::Nanoseconds(uint64_t ticks) const {
  // Below this a remainder can be multiplied without overflow.
  constexpr uint64_t SafeRemainder = uint64_t{1} << 33;
  uint64_t remainder = ticks % frequency_;
  uint64_t divisor = frequency_;
  for (; remainder >= SafeRemainder; remainder >>= 1)
    divisor >>= 1;
  return ticks / frequency_ * NanosecondsPerSecond + remainder * NanosecondsPerSecond / divisor;
}

Profiler* GetProfiler() {
  Owned<Profiler>& profiler = ImageState<EngineContext>().profiler;
  if (profiler == nullptr)
    profiler = Make<Profiler>(CalculateTscFrequency()).ValueOr(nullptr);
  return profiler.get();
}

}  // namespace qyx::canvas
