// UEFI announces a protocol's arrival but not its departure. What does happen when a device goes is
// that the driver using it is stopped, so we hook that driver's Stop.
#pragma once

#include "platform/runtime/vector.h"
#include "platform/uefi/driver_binding.h"
#include "setuppointer/state_guard.h"

namespace qyx::pointer {

class DriverWatch : Pinned {
 public:
  using StopFunction = decltype(EFI_DRIVER_BINDING_PROTOCOL::Stop);

  struct WatchedDriver {
    EFI_DRIVER_BINDING_PROTOCOL* binding;
    StopFunction savedStop;
    bool usesGraphics;
  };

  explicit DriverWatch(StopFunction hook) : hook_(hook) {}

  // Hooks the drivers that have the protocol open on a physical device. The hooks stay for good.
  void WatchUsersOf(const EFI_GUID& protocol, const StateGuard& held);

  Result<WatchedDriver> Find(const EFI_DRIVER_BINDING_PROTOCOL* binding,
                             const StateGuard& held) const;

 private:
  EFI_STATUS WatchUserOf(EFI_HANDLE device, const EFI_GUID& protocol);

  StopFunction hook_;
  Vector<WatchedDriver> drivers_;
};

}  // namespace qyx::pointer
