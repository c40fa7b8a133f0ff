// Who has opened which protocol, and connecting drivers to controllers.
#include <algorithm>

#include "platform/uefi/driver_binding.h"
#include "tests/support/test_bed.h"

namespace qyx::test {
namespace {

constexpr uint32_t ByDriver = EFI_OPEN_PROTOCOL_BY_DRIVER;
constexpr uint32_t ByChild = EFI_OPEN_PROTOCOL_BY_CHILD_CONTROLLER;
constexpr uint32_t Exclusive = EFI_OPEN_PROTOCOL_EXCLUSIVE;

bool AreValidAttributes(uint32_t attributes) {
  return attributes == (ByDriver | Exclusive) ||
         (std::has_single_bit(attributes) && attributes <= Exclusive);
}

void AddOnce(std::vector<EFI_HANDLE>& handles, EFI_HANDLE handle) {
  if (std::ranges::find(handles, handle) == handles.end())
    handles.push_back(handle);
}

}  // namespace

EFI_STATUS FakeProtocols::OpenProtocol(EFI_HANDLE handle, const EFI_GUID* guid, void** interface,
                                       EFI_HANDLE agent, EFI_HANDLE controller,
                                       uint32_t attributes) {
  const bool testOnly = attributes == EFI_OPEN_PROTOCOL_TEST_PROTOCOL;
  if (!guid || (!interface && !testOnly))
    return EFI_INVALID_PARAMETER;
  const auto [isHandle, entry] = Look(handle, *guid);
  if (!isHandle || !AreValidAttributes(attributes))
    return EFI_INVALID_PARAMETER;
  if ((attributes & (ByDriver | ByChild | Exclusive)) != 0 && !IsHandle(agent))
    return EFI_INVALID_PARAMETER;
  if (((attributes & (ByDriver | ByChild)) != 0 && !IsHandle(controller)) ||
      (attributes == ByChild && controller == handle))
    return EFI_INVALID_PARAMETER;
  if (!entry)
    return EFI_UNSUPPORTED;

  auto isSame = [&](const EFI_OPEN_PROTOCOL_INFORMATION_ENTRY& open) {
    return open.AgentHandle == agent && open.ControllerHandle == controller &&
           open.Attributes == attributes;
  };
  // Only a driver's or an exclusive open meets the opens before it. It walks a copy, as it may
  // stop a driver, which closes opens.
  if ((attributes & (ByDriver | Exclusive)) != 0) {
    for (const auto& open : std::vector{entry->opens}) {
      if ((open.Attributes & (ByDriver | Exclusive)) == 0)
        continue;
      if (isSame(open) && (attributes & ByDriver) != 0) {
        *interface = entry->interface;
        return EFI_ALREADY_STARTED;
      }
      // Only an exclusive open pushes out a driver, and only one that is not exclusive itself.
      if ((attributes & Exclusive) == 0 || (open.Attributes & Exclusive) != 0 ||
          Failed(DisconnectController(handle, open.AgentHandle, nullptr)))
        return EFI_ACCESS_DENIED;
    }
  }

  if (const auto same = std::ranges::find_if(entry->opens, isSame); same != entry->opens.end())
    ++same->OpenCount;
  else if (agent)
    entry->opens.push_back({agent, controller, attributes, 1});
  if (!testOnly)
    *interface = entry->interface;
  return EFI_SUCCESS;
}

EFI_STATUS FakeProtocols::CloseProtocol(EFI_HANDLE handle, const EFI_GUID* guid, EFI_HANDLE agent,
                                        EFI_HANDLE controller) {
  if (!guid)
    return EFI_INVALID_PARAMETER;
  const auto [isHandle, entry] = Look(handle, *guid);
  if (!isHandle || !IsHandle(agent) || (controller && !IsHandle(controller)))
    return EFI_INVALID_PARAMETER;
  if (!entry)
    return EFI_NOT_FOUND;
  const size_t closed = std::erase_if(entry->opens, [&](const auto& open) {
    return open.AgentHandle == agent && open.ControllerHandle == controller;
  });
  return closed != 0 ? EFI_SUCCESS : EFI_NOT_FOUND;
}

EFI_STATUS FakeProtocols::OpenProtocolInformation(EFI_HANDLE handle, const EFI_GUID* guid,
                                                  EFI_OPEN_PROTOCOL_INFORMATION_ENTRY** buffer,
                                                  size_t* count) {
  const Entry* entry = FindEntry(handle, *guid);
  if (!entry)
    return EFI_NOT_FOUND;
  *count = entry->opens.size();
  *buffer = static_cast<EFI_OPEN_PROTOCOL_INFORMATION_ENTRY*>(
      Bed().memory.CopyToPool(entry->opens.data(), *count * sizeof(**buffer)));
  return *buffer ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES;
}

// Stops the drivers that use the interface. False if somebody still holds it.
bool FakeProtocols::ReleaseFromDrivers(EFI_HANDLE handle, const EFI_GUID& guid) {
  for (const auto& open : std::vector{FindEntry(handle, guid)->opens}) {
    if ((open.Attributes & ByDriver) != 0)
      (void)DisconnectController(handle, open.AgentHandle, nullptr);
  }
  const Entry* entry = FindEntry(handle, guid);
  return entry && std::ranges::none_of(entry->opens, [](const auto& open) {
           return (open.Attributes & (ByDriver | ByChild | Exclusive)) != 0;
         });
}

std::vector<EFI_HANDLE> FakeProtocols::DriversOf(EFI_HANDLE controller) const {
  std::vector<EFI_HANDLE> drivers;
  for (const Entry& entry : entries_) {
    for (const auto& open : entry.opens) {
      if (entry.handle == controller && (open.Attributes & ByDriver) != 0)
        AddOnce(drivers, open.AgentHandle);
    }
  }
  return drivers;
}

// Those that `driver` made, or all if it is null.
std::vector<EFI_HANDLE> FakeProtocols::ChildrenOf(EFI_HANDLE controller, EFI_HANDLE driver) const {
  std::vector<EFI_HANDLE> children;
  for (const Entry& entry : entries_) {
    for (const auto& open : entry.opens) {
      if (entry.handle == controller && open.Attributes == ByChild &&
          (!driver || open.AgentHandle == driver))
        AddOnce(children, open.ControllerHandle);
    }
  }
  return children;
}

EFI_STATUS FakeProtocols::ConnectController(EFI_HANDLE controller, const EFI_HANDLE* preferred,
                                            const EFI_DEVICE_PATH_PROTOCOL* remaining,
                                            BOOLEAN recursive) {
  if (!IsHandle(controller))
    return EFI_INVALID_PARAMETER;
  connected.push_back(controller);

  const std::span<const ByGuid> drivers = IndexedWith(EFI_DRIVER_BINDING_PROTOCOL::Guid);
  std::vector<EFI_DRIVER_BINDING_PROTOCOL*> untried;
  untried.reserve(drivers.size());
  for (const ByGuid& driver : drivers)
    untried.push_back(static_cast<EFI_DRIVER_BINDING_PROTOCOL*>(driver.entry->interface));
  std::ranges::sort(untried, std::greater{}, [&](const EFI_DRIVER_BINDING_PROTOCOL* driver) {
    size_t rank = 0;
    while (preferred && preferred[rank] && preferred[rank] != driver->ImageHandle)
      ++rank;
    return std::tuple{SIZE_MAX - rank, driver->Version,
                      SIZE_MAX - AddressOf(driver->DriverBindingHandle)};
  });

  // What one driver installs may suit another that has declined, so each start begins a new round.
  bool started = false;
  for (size_t i = 0; i < untried.size();) {
    EFI_DRIVER_BINDING_PROTOCOL* driver = untried[i++];
    if (Failed(driver->Supported(driver, controller, remaining)))
      continue;
    std::erase(untried, driver);
    i = 0;
    started |= Succeeded(driver->Start(driver, controller, remaining));
  }
  if (recursive) {
    for (EFI_HANDLE child : ChildrenOf(controller, nullptr))
      (void)ConnectController(child, nullptr, nullptr, recursive);
  }
  return started || (remaining && remaining->Type == END_DEVICE_PATH_TYPE) ? EFI_SUCCESS
                                                                           : EFI_NOT_FOUND;
}

EFI_STATUS FakeProtocols::DisconnectController(EFI_HANDLE controller, EFI_HANDLE driver,
                                               EFI_HANDLE child) {
  if (!IsHandle(controller) || (child && !IsHandle(child)))
    return EFI_INVALID_PARAMETER;
  for (EFI_HANDLE agent : DriversOf(controller)) {
    if (driver && agent != driver)
      continue;
    auto* binding = Find<EFI_DRIVER_BINDING_PROTOCOL>(agent);
    if (!binding)
      return EFI_INVALID_PARAMETER;
    std::vector<EFI_HANDLE> children = ChildrenOf(controller, agent);
    const size_t spared =
        std::erase_if(children, [&](EFI_HANDLE other) { return child && other != child; });
    if (!children.empty() &&
        Failed(binding->Stop(binding, controller, children.size(), children.data())))
      return EFI_DEVICE_ERROR;
    if (spared == 0 && Failed(binding->Stop(binding, controller, 0, nullptr)))
      return EFI_DEVICE_ERROR;
  }
  return EFI_SUCCESS;
}

}  // namespace qyx::test
