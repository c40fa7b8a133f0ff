// Stopwatches on the time stamp counter.
#pragma once

#include <array>

#include "platform/runtime/memory.h"
#include "platform/runtime/string.h"

namespace qyx::canvas {

class Profiler {
 public:
  static constexpr size_t SlotCount = 100;

  enum class Unit : uint32_t { Milliseconds, Microseconds, Nanoseconds };
  enum class AfterReading : uint8_t { Keep, Reset };
  // A measurement can be left in the code and turned off where it is called.
  enum class Profiling : uint8_t { Off, On };

  // `frequency` is the counter's, in hertz.
  explicit Profiler(uint64_t frequency) : frequency_(std::max<uint64_t>(frequency, 1)) {}

  // A slot that does not exist, or a call with Profiling::Off, does nothing and reads 0. Times
  // are in the chosen unit.
  void ProfilerStart(size_t slot, Profiling profiling = Profiling::On);
  // Answers the time since the start, and adds it to the slot's sum.
  uint64_t ProfilerStop(size_t slot, Profiling profiling = Profiling::On);
  uint64_t ProfilerRead(size_t slot, Profiling profiling = Profiling::On,
                        AfterReading after = AfterReading::Keep);
  EFI_STATUS ProfilerSetUnit(Unit unit);

  // How often the slot was stopped since its last reset.
  uint32_t Count(size_t slot) const { return slot < SlotCount ? slots_[slot].count : 0; }
  StringView UnitName() const;
  uint64_t Nanoseconds(uint64_t ticks) const;

 private:
  struct Slot {
    uint64_t start;
    uint64_t ticks;
    uint32_t count;
  };

  static bool IsCounted(size_t slot, Profiling profiling) {
    return slot < SlotCount && profiling == Profiling::On;
  }
  uint64_t InUnit(uint64_t ticks) const;

  uint64_t frequency_;
  Unit unit_ = Unit::Microseconds;
  std::array<Slot, SlotCount> slots_{};
};

// The engine's one profiler, made on first use with the counter's frequency. Null without memory.
Profiler* GetProfiler();

}  // namespace qyx::canvas
