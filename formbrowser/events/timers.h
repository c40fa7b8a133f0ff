// The timers that display engines register. They are polled by the browser's loop.
#pragma once

#include "formbrowser/events/event_queue.h"
#include "platform/uefi/cpu.h"

namespace qyx::browser {

class TimerList {
 public:
  // Queues a copy of the event once, after the interval. Does nothing while a timer of the same
  // target and interval is pending, whatever its event holds.
  EFI_STATUS AddTimerRecord(const DisplayEvent& event, uint64_t nanoseconds);
  void FireDueTimers(EventQueue& queue);
  void Clear() { timers_ = {}; }

 private:
  struct TimerRecord {
    QueuedEvent event;
    uint64_t interval;
    uint64_t due;
  };

  // In nanoseconds; 0 without a clock.
  uint64_t GetBrowserTime();

  Vector<TimerRecord> timers_;
  EFI_CPU_ARCH_PROTOCOL* cpu_ = nullptr;
  uint64_t femtosecondsPerTick_ = 0;
};

}  // namespace qyx::browser
