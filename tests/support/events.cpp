#include "tests/support/events.h"

#include <algorithm>
#include <ranges>

#include "tests/support/test_bed.h"

namespace qyx::test {
namespace {

constexpr size_t PollsThatMakeASpin = 16;
constexpr Duration TimerUnit{100};
// Far enough to be never, near enough not to overflow.
constexpr uint64_t LongestTrigger = uint64_t{1} << 54;

bool IsValidType(uint32_t type) {
  switch (type & ~EVT_RUNTIME) {
    case 0:
    case EVT_TIMER:
    case EVT_TIMER | EVT_NOTIFY_SIGNAL:
    case EVT_TIMER | EVT_NOTIFY_WAIT:
    case EVT_NOTIFY_SIGNAL:
    case EVT_NOTIFY_WAIT:
    case EVT_SIGNAL_EXIT_BOOT_SERVICES:
      return true;
    default:
      return type == EVT_SIGNAL_VIRTUAL_ADDRESS_CHANGE;
  }
}

}  // namespace

EFI_TPL FakeEvents::RaiseTPL(EFI_TPL tpl) {
  if (tpl < tpl_ || tpl > TPL_HIGH_LEVEL)
    ReportViolation("RaiseTPL(%zu) at TPL %zu", tpl, tpl_);
  return std::exchange(tpl_, tpl);
}

void FakeEvents::RestoreTPL(EFI_TPL tpl) {
  if (tpl > tpl_ || tpl < TPL_APPLICATION)
    ReportViolation("RestoreTPL(%zu) at TPL %zu", tpl, tpl_);
  else if (tpl < floor_)
    ReportViolation("RestoreTPL(%zu) in a notification at TPL %zu", tpl, floor_);
  tpl_ = tpl;
  Dispatch();
}

EFI_EVENT FakeEvents::Add(Event event) {
  // Handles are never used again, so that a stale one is always caught.
  auto* const handle = PointerTo<OpaqueEvent>(lastEvent_ += 8);
  events_.emplace(handle, std::move(event));
  return handle;
}

FakeEvents::Event* FakeEvents::Find(EFI_EVENT event, const char* service) {
  const auto found = events_.find(event);
  if (found != events_.end())
    return &found->second;
  // Null is refused by every firmware; a closed event is freed memory.
  if (event)
    ReportViolation("%s of an event that is not open", service);
  return nullptr;
}

EFI_STATUS FakeEvents::CreateEvent(uint32_t type, EFI_TPL tpl, EFI_EVENT_NOTIFY notify,
                                   void* context, EFI_EVENT* event) {
  return CreateEventEx(type, tpl, notify, context, nullptr, event);
}

EFI_STATUS FakeEvents::CreateEventEx(uint32_t type, EFI_TPL tpl, EFI_EVENT_NOTIFY notify,
                                     void* context, const EFI_GUID* group, EFI_EVENT* event) {
  if (!event || !IsValidType(type))
    return EFI_INVALID_PARAMETER;
  if ((type & (EVT_NOTIFY_SIGNAL | EVT_NOTIFY_WAIT)) != 0 &&
      (!notify || tpl <= TPL_APPLICATION || tpl >= TPL_HIGH_LEVEL))
    return EFI_INVALID_PARAMETER;
  if (type == EVT_SIGNAL_EXIT_BOOT_SERVICES || type == EVT_SIGNAL_VIRTUAL_ADDRESS_CHANGE) {
    if (group)
      return EFI_INVALID_PARAMETER;
    group = type == EVT_SIGNAL_EXIT_BOOT_SERVICES ? &EFI_EVENT_GROUP_EXIT_BOOT_SERVICES
                                                  : &EFI_EVENT_GROUP_VIRTUAL_ADDRESS_CHANGE;
  }
  *event = Add({.type = type,
                .tpl = tpl,
                .notify = notify,
                .context = context,
                .image = &CurrentImage(),
                .group = group ? std::optional{*group} : std::nullopt});
  return EFI_SUCCESS;
}

EFI_EVENT FakeEvents::CreateWaitEvent(std::function<bool()> ready) {
  return Add({.ready = std::move(ready)});
}

EFI_STATUS FakeEvents::CloseEvent(EFI_EVENT event) {
  if (!Find(event, "CloseEvent"))
    return EFI_INVALID_PARAMETER;
  events_.erase(event);
  std::erase(pending_, event);
  return EFI_SUCCESS;
}

void FakeEvents::Enqueue(EFI_EVENT event) {
  if (std::ranges::find(pending_, event) == pending_.end())
    pending_.push_back(event);
}

void FakeEvents::Mark(EFI_EVENT handle, Event& event) {
  if ((event.type & EVT_NOTIFY_SIGNAL) != 0)
    Enqueue(handle);
  else
    event.signalled = true;
}

// Runs the pending notifications above the current level: the highest first, then the oldest.
void FakeEvents::Dispatch() {
  while (!pending_.empty() && !Bed().InSmi()) {
    const auto next = std::ranges::max_element(
        pending_, {}, [this](EFI_EVENT event) { return events_.at(event).tpl; });
    EFI_EVENT handle = *next;
    const Event event = events_.at(handle);
    if (event.tpl <= tpl_)
      return;
    pending_.erase(next);

    const ScopedValue level{tpl_, event.tpl};
    const ScopedValue floor{floor_, event.tpl};
    const ScopedValue polls{emptyPolls_, 0};
    const ScopedValue image{Bed().currentImage, event.image};
    event.notify(handle, event.context);
    if (tpl_ != event.tpl)
      ReportViolation("a notification at TPL %zu returned at TPL %zu", event.tpl, tpl_);
  }
}

void FakeEvents::SignalGroup(const EFI_GUID& group) {
  // UEFI 2.8 promises no order. Newest first exposes code that counts on the order of creation.
  for (auto member = events_.rbegin(); member != events_.rend(); ++member) {
    if (member->second.group == group)
      Mark(member->first, member->second);
  }
  Dispatch();
}

EFI_STATUS FakeEvents::SignalEvent(EFI_EVENT event) {
  Event* found = Find(event, "SignalEvent");
  if (!found)
    return EFI_INVALID_PARAMETER;
  if (const std::optional<EFI_GUID> group = found->group) {
    SignalGroup(*group);
  } else {
    Mark(event, *found);
    Dispatch();
  }
  return EFI_SUCCESS;
}

void FakeEvents::SignalIfOpen(EFI_EVENT event) {
  if (events_.contains(event))
    (void)SignalEvent(event);
}

EFI_STATUS FakeEvents::Check(EFI_EVENT event) {
  Event* found = Find(event, "CheckEvent");
  if (!found || (found->type & EVT_NOTIFY_SIGNAL) != 0)
    return EFI_INVALID_PARAMETER;
  if (!found->signalled && (found->type & EVT_NOTIFY_WAIT) != 0) {
    Enqueue(event);
    Dispatch();
    found = Find(event, "CheckEvent");
    if (!found)
      return EFI_INVALID_PARAMETER;
  }
  return std::exchange(found->signalled, false) || (found->ready && found->ready()) ? EFI_SUCCESS
                                                                                    : EFI_NOT_READY;
}

EFI_STATUS FakeEvents::CheckEvent(EFI_EVENT event) {
  const EFI_STATUS status = Check(event);
  if (status == EFI_NOT_READY)
    NoteEmptyPoll();
  else
    emptyPolls_ = 0;
  return status;
}

EFI_STATUS FakeEvents::WaitForEvent(size_t count, const EFI_EVENT* events, size_t* index) {
  if (count == 0 || !events || !index)
    return EFI_INVALID_PARAMETER;
  if (tpl_ != TPL_APPLICATION)
    return EFI_UNSUPPORTED;
  emptyPolls_ = 0;
  do {
    for (size_t i = 0; i < count; ++i) {
      if (const EFI_STATUS status = Check(events[i]); status != EFI_NOT_READY) {
        *index = i;
        return status;
      }
    }
  } while (Idle());
  Hang("WaitForEvent can never return: no timer runs and the test has no input left");
}

EFI_STATUS FakeEvents::SetTimer(EFI_EVENT event, EFI_TIMER_DELAY type, uint64_t triggerTime) {
  Event* found = Find(event, "SetTimer");
  if (!found || (found->type & EVT_TIMER) == 0 || type > TimerRelative)
    return EFI_INVALID_PARAMETER;
  const Duration delay =
      triggerTime == 0 ? TimerTick
                       : TimerUnit * static_cast<int64_t>(std::min(triggerTime, LongestTrigger));
  found->due = type == TimerCancel ? std::nullopt : std::optional{now_ + delay};
  found->period = type == TimerPeriodic ? delay : Duration{};
  return EFI_SUCCESS;
}

void FakeEvents::After(Duration delay, std::function<void()> action) {
  scheduled_.emplace(now_ + delay, std::move(action));
}

std::optional<Duration> FakeEvents::NextDue() const {
  std::optional<Duration> next;
  if (!scheduled_.empty())
    next = scheduled_.begin()->first;
  for (const auto& [handle, event] : events_) {
    if (event.due && (!next || *event.due < *next))
      next = event.due;
  }
  return next;
}

void FakeEvents::FireDue() {
  while (!scheduled_.empty() && scheduled_.begin()->first <= now_)
    scheduled_.extract(scheduled_.begin()).mapped()();
  for (auto& [handle, event] : events_) {
    if (!event.due || *event.due > now_)
      continue;
    if (event.period == Duration{})
      event.due.reset();
    else  // Periods that were missed are not made up for.
      event.due = now_ + event.period - (now_ - *event.due) % event.period;
    Mark(handle, event);
  }
  Dispatch();
}

void FakeEvents::Advance(Duration duration) {
  const Duration end = now_ + duration;
  for (auto due = NextDue(); due && *due <= end && !Bed().InSmi(); due = NextDue()) {
    now_ = std::max(now_, *due);
    FireDue();
  }
  now_ = std::max(now_, end);
}

void FakeEvents::Spend(Duration duration) {
  CountWaiting(duration);
  now_ += duration;
}

void FakeEvents::CountWaiting(Duration duration) {
  waited_ += duration;
  if (waited_ > patience)
    Hang("the firmware has waited for longer than `events.patience` and is taken to hang");
}

EFI_STATUS FakeEvents::Stall(size_t microseconds) {
  const std::chrono::microseconds duration{std::min(microseconds, LongestTrigger / 10)};
  CountWaiting(duration);
  Advance(duration);
  return EFI_SUCCESS;
}

// Lets the next thing happen. False if nothing ever will.
bool FakeEvents::Idle() {
  if (onIdle)
    onIdle();
  if (!steps_.empty() && now_ >= nextStep_) {
    const std::function<void()> step = std::move(steps_.front());
    steps_.pop_front();
    nextStep_ = now_ + stepGap;
    step();
    return true;
  }

  Duration next = NextDue().value_or(Duration::max());
  if (!steps_.empty())
    next = std::min(next, nextStep_);
  if (onIdle)
    next = std::min(next, now_ + TimerTick);
  if (next == Duration::max())
    return false;
  const Duration wait = std::max(next - now_, Duration{});
  CountWaiting(wait);
  Advance(wait);
  return true;
}

void FakeEvents::NoteEmptyPoll() {
  if (++emptyPolls_ < PollsThatMakeASpin)
    return;
  emptyPolls_ = 0;
  // The code may be counting its polls, so it gets a tick at a time rather than the next timer.
  After(TimerTick, [] {});
  Idle();
}

}  // namespace qyx::test
