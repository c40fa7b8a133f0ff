#include "formbrowser/events/timers.h"

#include "platform/runtime/protocol.h"

namespace qyx::browser {

EFI_STATUS TimerList::AddTimerRecord(const DisplayEvent& event, uint64_t nanoseconds) {
  auto copy = TRY(QueuedEvent::CopyOf(event));
  for (const TimerRecord& timer : timers_) {
    if (timer.event.Header().target == event.target && timer.interval == nanoseconds)
      return EFI_SUCCESS;
  }
  const uint64_t now = GetBrowserTime();
  const uint64_t due = now + std::min(nanoseconds, UINT64_MAX - now);
  return timers_.Append({std::move(copy), nanoseconds, due});
}

void TimerList::FireDueTimers(EventQueue& queue) {
  if (timers_.empty())
    return;
  const uint64_t now = GetBrowserTime();
  for (size_t index = 0; index < timers_.size();) {
    if (timers_[index].due <= now)
      (void)queue.Append(timers_.Take(index).event);
    else
      ++index;
  }
}

uint64_t TimerList::GetBrowserTime() {
  if (cpu_ == nullptr)
    cpu_ = FindProtocol<EFI_CPU_ARCH_PROTOCOL>();
  // Asking for the period makes the processor driver measure it, so that is done once.
  uint64_t* period = femtosecondsPerTick_ == 0 ? &femtosecondsPerTick_ : nullptr;
  uint64_t ticks = 0;
  if (cpu_ == nullptr || Failed(cpu_->GetTimerValue(cpu_, 0, &ticks, period)))
    return 0;
  // A nanosecond is a million femtoseconds. Dividing both factors keeps the product in range.
  return (ticks / 1000) * (femtosecondsPerTick_ / 1000);
}

}  // namespace qyx::browser
