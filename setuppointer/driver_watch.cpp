#include "setuppointer/driver_watch.h"

#include <algorithm>

#include "platform/runtime/protocol.h"
#include "platform/uefi/graphics.h"

namespace qyx::pointer {
namespace {

Result<EFI_DRIVER_BINDING_PROTOCOL*> FindUser(EFI_HANDLE device, const EFI_GUID& protocol) {
  EFI_OPEN_PROTOCOL_INFORMATION_ENTRY* buffer = nullptr;
  size_t count = 0;
  TRY(BootServices().OpenProtocolInformation(device, &protocol, &buffer, &count));
  for (const auto& entry : Vector<EFI_OPEN_PROTOCOL_INFORMATION_ENTRY>::Adopt(buffer, count)) {
    if (entry.ControllerHandle == device && (entry.Attributes & EFI_OPEN_PROTOCOL_BY_DRIVER) != 0)
      return HandleProtocol<EFI_DRIVER_BINDING_PROTOCOL>(entry.AgentHandle);
  }
  return EFI_NOT_FOUND;
}

}  // namespace

void DriverWatch::WatchUsersOf(const EFI_GUID& protocol, const StateGuard&) {
  for (EFI_HANDLE device : LocateHandles(protocol).ValueOr({})) {
    if (FindProtocol<EFI_DEVICE_PATH_PROTOCOL>(device) != nullptr)
      (void)WatchUserOf(device, protocol);
  }
}

Result<DriverWatch::WatchedDriver> DriverWatch::Find(const EFI_DRIVER_BINDING_PROTOCOL* binding,
                                                     const StateGuard&) const {
  const auto* driver = std::ranges::find(drivers_, binding, &WatchedDriver::binding);
  if (driver == drivers_.end())
    return EFI_INVALID_PARAMETER;
  return *driver;
}

EFI_STATUS DriverWatch::WatchUserOf(EFI_HANDLE device, const EFI_GUID& protocol) {
  EFI_DRIVER_BINDING_PROTOCOL* binding = TRY(FindUser(device, protocol));
  auto* driver = std::ranges::find(drivers_, binding, &WatchedDriver::binding);
  if (driver == drivers_.end()) {
    TRY(drivers_.Append({binding}));
    driver = &drivers_.back();
  }
  if (binding->Stop != hook_)
    driver->savedStop = std::exchange(binding->Stop, hook_);
  driver->usesGraphics |= protocol == EFI_GRAPHICS_OUTPUT_PROTOCOL::Guid;
  return EFI_SUCCESS;
}

}  // namespace qyx::pointer
