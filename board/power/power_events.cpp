#include "board/power/power_events.h"

#include "platform/runtime/protocol.h"

namespace qyx::board {

PowerEvents::PowerEvents()
    : EFI_SMM_SX_DISPATCH2_PROTOCOL{.Register = Thunk<&PowerEvents::RegisterSleep>},
      EFI_SMM_POWER_BUTTON_DISPATCH2_PROTOCOL{.Register = Thunk<&PowerEvents::RegisterButton>},
      PchSmiDispatchProtocol{
          .RegisterDelayedReset = Thunk<&PowerEvents::RegisterPch<PowerEvent::DelayedReset>>,
          .RegisterNewCentury = Thunk<&PowerEvents::RegisterPch<PowerEvent::NewCentury>>},
      EcEventDispatchProtocol{.RegisterEcEvent =
                                  Thunk<&PowerEvents::RegisterPch<PowerEvent::EcEvent>>} {}

EFI_STATUS PowerEvents::Start() {
  for (uint8_t event = FirstEvent; event <= LastEvent; ++event)
    TRY(smis_[event - FirstEvent].Register(event, StateThunk<&PowerEvents::OnSmi>));
  TRY(InstallProtocol<PchSmiDispatchProtocol>(handle_, *this));
  TRY(InstallProtocol<EcEventDispatchProtocol>(handle_, *this));
  TRY(InstallProtocol<EFI_SMM_POWER_BUTTON_DISPATCH2_PROTOCOL>(handle_, *this));
  return InstallProtocol<EFI_SMM_SX_DISPATCH2_PROTOCOL>(handle_, *this);
}

EFI_STATUS PowerEvents::RegisterSleep(EFI_SMM_HANDLER_ENTRY_POINT2 handler,
                                      const EFI_SMM_SX_REGISTER_CONTEXT* context,
                                      EFI_HANDLE* handle) {
  if (context->Type >= EfiMaximumSleepType || context->Phase != SxEntry)
    return EFI_UNSUPPORTED;
  *handle = handle_;
  return registrations_.Append({static_cast<PowerEvent>(FirstEvent + context->Type), handler});
}

EFI_STATUS PowerEvents::RegisterButton(EFI_SMM_HANDLER_ENTRY_POINT2 handler,
                                       EFI_SMM_POWER_BUTTON_REGISTER_CONTEXT* context,
                                       EFI_HANDLE* handle) {
  if (context->Phase != EfiPowerButtonEntry)
    return EFI_UNSUPPORTED;
  *handle = handle_;
  return registrations_.Append({PowerEvent::PowerButton, handler});
}

EFI_STATUS PowerEvents::OnSmi(EFI_HANDLE, const void*, void* source, size_t*) {
  const PowerEvent event{static_cast<EFI_SMM_SW_CONTEXT*>(source)->CommandPort};
  for (const Registration& registration : registrations_) {
    if (registration.event != event)
      continue;
    if (registration.pchHandler != nullptr)
      registration.pchHandler(handle_);
    else
      (void)registration.standardHandler(handle_, nullptr, nullptr, nullptr);
  }
  return EFI_SUCCESS;
}

}  // namespace qyx::board
