// WaypointLibrary: named points at which the handlers of any driver of the phase run by priority.
#pragma once

#include "include/waypoint.h"
#include "platform/runtime/callback.h"
#include "platform/runtime/guard.h"

namespace qyx {

struct WaypointSettings {
  bool recordDebugPointers = false;  // On in a debug build.
};

// Finds the list of the phase, or makes and installs it.
EFI_STATUS WaypointLibConstructor(const WaypointSettings& settings = {});

// Runs the handlers, which answer in `data.status` and in the payload that follows `data`.
// EFI_ALREADY_STARTED from inside a handler of the same waypoint.
EFI_STATUS WaypointTrigger(const EFI_GUID& waypoint, WaypointData& data);

// A handler that is unregistered with its owner. Drivers use this rather than the functions below.
//
//   TRY(beforeBoot_.Register(BeforeBootWaypoint, WaypointPriority::Low,
//                            [this](WaypointData&) { ProcessCapsules(); }));
class WaypointHook : Pinned {
 public:
  using Handler = Callback<void(WaypointData&)>;

  ~WaypointHook() { Unregister(); }

  // Answers as WaypointRegister does.
  EFI_STATUS Register(const EFI_GUID& waypoint, WaypointPriority priority, Handler handler);
  // Also from inside the handler.
  void Unregister();

 private:
  WaypointHandlerRecord* handle_ = nullptr;
};

// EFI_WARN_STALE_DATA tells that the waypoint has been passed before; the handler is registered all
// the same. During a dispatch it runs in that dispatch, unless its priority is already done.
EFI_STATUS WaypointRegister(const EFI_GUID& waypoint, WaypointHandler handler,
                            WaypointPriority priority, WaypointHandlerRecord*& handle,
                            const std::array<const void*, 3>& debugPointers = {});

// EFI_INVALID_PARAMETER for a handle that is not registered, or not any more.
EFI_STATUS WaypointUnregister(WaypointHandlerRecord* handle);

// Null for a waypoint that was never registered on nor triggered.
WaypointRecord* WaypointFind(const EFI_GUID& waypoint);

}  // namespace qyx
