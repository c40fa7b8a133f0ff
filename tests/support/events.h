// Events, task priority levels and the virtual clock.
#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <optional>

#include "platform/uefi/boot_services.h"

namespace qyx {
struct Image;
}

namespace qyx::test {

using Duration = std::chrono::nanoseconds;

// Time passes only when somebody lets it: the test, a stall, a wait, or a hardware access.
class FakeEvents {
 public:
  static constexpr Duration TimerTick = std::chrono::milliseconds{10};

  Duration Now() const { return now_; }
  EFI_TPL Tpl() const { return tpl_; }
  size_t OpenEvents() const { return events_.size(); }

  // Lets time pass, firing each timer at its moment.
  void Advance(Duration duration);
  // Lets time pass without interrupts: the timers that fall due fire at the next chance.
  void Spend(Duration duration);
  void SignalGroup(const EFI_GUID& group);

  // Three ways to act while firmware code waits. `After` runs once, at its time. The steps given to
  // `WhenIdle` run in order, each when the code waits or spins on a poll and `stepGap` has passed
  // since the last. `onIdle` runs every time that it does.
  void After(Duration delay, std::function<void()> action);
  void WhenIdle(std::function<void()> step) { steps_.push_back(std::move(step)); }
  size_t StepsLeft() const { return steps_.size(); }
  std::function<void()> onIdle;
  Duration stepGap = std::chrono::milliseconds{100};

  // Firmware code that has waited so long in all is taken to hang.
  Duration patience = std::chrono::minutes{10};

  // For fakes: an event to wait on that is signalled whenever `ready` says so.
  EFI_EVENT CreateWaitEvent(std::function<bool()> ready);
  // For fakes: a poll found nothing. Many in a row count as waiting.
  void NoteEmptyPoll();

  // The services themselves.
  EFI_TPL RaiseTPL(EFI_TPL tpl);
  void RestoreTPL(EFI_TPL tpl);
  EFI_STATUS CreateEvent(uint32_t type, EFI_TPL tpl, EFI_EVENT_NOTIFY notify, void* context,
                         EFI_EVENT* event);
  EFI_STATUS CreateEventEx(uint32_t type, EFI_TPL tpl, EFI_EVENT_NOTIFY notify, void* context,
                           const EFI_GUID* group, EFI_EVENT* event);
  EFI_STATUS SetTimer(EFI_EVENT event, EFI_TIMER_DELAY type, uint64_t triggerTime);
  EFI_STATUS WaitForEvent(size_t count, const EFI_EVENT* events, size_t* index);
  EFI_STATUS SignalEvent(EFI_EVENT event);
  EFI_STATUS CloseEvent(EFI_EVENT event);
  EFI_STATUS CheckEvent(EFI_EVENT event);
  EFI_STATUS Stall(size_t microseconds);

  // Signals the event if it is still open.
  void SignalIfOpen(EFI_EVENT event);

 private:
  struct Event {
    uint32_t type = 0;
    EFI_TPL tpl = TPL_APPLICATION;
    EFI_EVENT_NOTIFY notify = nullptr;
    void* context = nullptr;
    Image* image = nullptr;  // Whose code `notify` is.
    std::optional<EFI_GUID> group;
    std::function<bool()> ready;
    bool signalled = false;
    std::optional<Duration> due;
    Duration period{};
  };

  EFI_EVENT Add(Event event);
  Event* Find(EFI_EVENT event, const char* service);
  void Mark(EFI_EVENT handle, Event& event);
  void Enqueue(EFI_EVENT event);
  void Dispatch();
  EFI_STATUS Check(EFI_EVENT event);
  std::optional<Duration> NextDue() const;
  void FireDue();
  bool Idle();
  void CountWaiting(Duration duration);

  std::map<EFI_EVENT, Event> events_;
  std::deque<EFI_EVENT> pending_;
  std::multimap<Duration, std::function<void()>> scheduled_;
  std::deque<std::function<void()>> steps_;
  uintptr_t lastEvent_ = 0xE000'0000'0000;
  EFI_TPL tpl_ = TPL_APPLICATION;
  // That of the notification that runs now: UEFI 2.8 lets none go below its own.
  EFI_TPL floor_ = TPL_APPLICATION;
  Duration now_{};
  Duration waited_{};
  Duration nextStep_{};
  size_t emptyPolls_ = 0;
};

}  // namespace qyx::test
