#include "platform/runtime/event.h"

namespace qyx {

EFI_STATUS Event::Create(uint32_t type, EFI_TPL tpl, Notify notify) {
  Close();
  notify_ = notify;
  return BootServices().CreateEvent(type, tpl, notify ? Dispatch : nullptr, this, event_);
}

EFI_STATUS Event::CreateTimer(EFI_TPL tpl, Notify notify) {
  return Create(EVT_TIMER | EVT_NOTIFY_SIGNAL, tpl, notify);
}

EFI_STATUS Event::CreateInGroup(const EFI_GUID& group, EFI_TPL tpl, Notify notify) {
  Close();
  notify_ = notify;
  return BootServices().CreateEventEx(EVT_NOTIFY_SIGNAL, tpl, Dispatch, this, &group, event_);
}

EFI_STATUS Event::CreateProtocolNotify(const EFI_GUID& protocol, EFI_TPL tpl, Notify notify) {
  TRY(Create(EVT_NOTIFY_SIGNAL, tpl, notify));
  const EFI_STATUS status =
      BootServices().RegisterProtocolNotify(&protocol, *event_, &registration_);
  if (Failed(status))
    Close();
  return status;
}

EFI_STATUS Event::SetTimer(EFI_TIMER_DELAY kind, uint64_t period) {
  return IsOpen() ? BootServices().SetTimer(*event_, kind, period) : EFI_NOT_STARTED;
}

void Event::Signal() {
  if (IsOpen())
    (void)BootServices().SignalEvent(*event_);
}

bool IsSignaled(EFI_EVENT event) {
  return event != nullptr && Succeeded(BootServices().CheckEvent(event));
}

bool Event::IsSignaled() { return qyx::IsSignaled(*event_); }

void Event::Close() {
  if (IsOpen())
    (void)BootServices().CloseEvent(std::exchange(*event_, nullptr));
  registration_ = nullptr;
}

void EFIAPI Event::Dispatch(EFI_EVENT, void* self) { static_cast<Event*>(self)->notify_(); }

}  // namespace qyx
