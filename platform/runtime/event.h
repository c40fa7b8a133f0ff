// A boot-services event that calls a lambda and is closed with its owner.
#pragma once

#include "platform/runtime/callback.h"
#include "platform/runtime/guard.h"

namespace qyx {

// Timer periods count in units of 100 ns.
constexpr uint64_t TimerMicroseconds(uint64_t count) { return count * 10; }
constexpr uint64_t TimerMilliseconds(uint64_t count) { return count * 10'000; }
constexpr uint64_t TimerSeconds(uint64_t count) { return count * 10'000'000; }

inline void Stall(size_t microseconds) { (void)BootServices().Stall(microseconds); }

// Whether an event of ours or another's, which may be null, has been signalled. Also clears the
// signal.
bool IsSignaled(EFI_EVENT event);

// Each Create closes the event that was open before. A notification may close its own event.
class Event : Pinned {
 public:
  using Notify = Callback<void()>;

  Event() = default;
  // Keeps the handle in `handle`, a field of a record that other images read, and nowhere else.
  explicit Event(EFI_EVENT& handle) : event_(&handle) {}
  ~Event() { Close(); }

  // Any type of event; `notify` only with EVT_NOTIFY_SIGNAL or EVT_NOTIFY_WAIT.
  EFI_STATUS Create(uint32_t type, EFI_TPL tpl = TPL_CALLBACK, Notify notify = {});

  // A timer that SetTimer starts.
  EFI_STATUS CreateTimer(EFI_TPL tpl, Notify notify);

  EFI_STATUS CreateInGroup(const EFI_GUID& group, EFI_TPL tpl, Notify notify);

  // Runs at each later installation of the protocol. Signal also runs it for those already there.
  EFI_STATUS CreateProtocolNotify(const EFI_GUID& protocol, EFI_TPL tpl, Notify notify);

  EFI_STATUS SetTimer(EFI_TIMER_DELAY kind, uint64_t period = 0);
  void Signal();
  bool IsSignaled();  // Also clears the signal.
  void Close();

  bool IsOpen() const { return *event_ != nullptr; }
  EFI_EVENT Handle() const { return *event_; }

  // The key for LocateHandle(ByRegisterNotify) and LocateProtocol.
  void* Registration() const { return registration_; }

 private:
  static void EFIAPI Dispatch(EFI_EVENT event, void* self);

  EFI_EVENT own_ = nullptr;
  EFI_EVENT* event_ = &own_;
  void* registration_ = nullptr;
  Notify notify_;
};

}  // namespace qyx
