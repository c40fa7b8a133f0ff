// The dispatchers of the PCH's own SMI sources. The emulator has none of these sources, so each is
// a software SMI here.
#pragma once

#include <array>

#include "include/platform_power.h"
#include "platform/runtime/smm.h"
#include "platform/uefi/smm_dispatch.h"

namespace qyx::board {

// What to write to the command port. A sleep state's SMI runs its handlers, but does not sleep.
enum class PowerEvent : uint8_t {
  S0 = 0xD0,
  S1,
  S2,
  S3,
  S4,
  S5,
  PowerButton,
  DelayedReset,
  NewCentury,
  EcEvent,
};

class PowerEvents : public EFI_SMM_SX_DISPATCH2_PROTOCOL,
                    public EFI_SMM_POWER_BUTTON_DISPATCH2_PROTOCOL,
                    public PchSmiDispatchProtocol,
                    public EcEventDispatchProtocol {
 public:
  PowerEvents();

  EFI_STATUS Start();

 private:
  static constexpr uint8_t FirstEvent = std::to_underlying(PowerEvent::S0);
  static constexpr uint8_t LastEvent = std::to_underlying(PowerEvent::EcEvent);

  // It has one of the two handlers.
  struct Registration {
    PowerEvent event;
    EFI_SMM_HANDLER_ENTRY_POINT2 standardHandler;
    PchSmiHandler pchHandler;
  };

  EFI_STATUS RegisterSleep(EFI_SMM_HANDLER_ENTRY_POINT2 handler,
                           const EFI_SMM_SX_REGISTER_CONTEXT* context, EFI_HANDLE* handle);
  EFI_STATUS RegisterButton(EFI_SMM_HANDLER_ENTRY_POINT2 handler,
                            EFI_SMM_POWER_BUTTON_REGISTER_CONTEXT* context, EFI_HANDLE* handle);
  template <PowerEvent Event>
  EFI_STATUS RegisterPch(PchSmiHandler handler, uint64_t*) {
    return registrations_.Append({.event = Event, .pchHandler = handler});
  }
  EFI_STATUS OnSmi(EFI_HANDLE, const void*, void* source, size_t*);

  EFI_HANDLE handle_ = nullptr;
  Vector<Registration> registrations_;
  std::array<SoftwareSmi, LastEvent - FirstEvent + 1> smis_;
};

}  // namespace qyx::board
