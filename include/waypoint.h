// Waypoints: points, named by a GUID, at which the handlers of other drivers run. All images of a
// phase (DXE or SMM) share these records. Use them through library/waypoint/waypoint.h.
#pragma once

#include <array>

#include "platform/uefi/base.h"

namespace qyx {

// The boot manager is about to start a boot option. The data has no payload.
inline constexpr EFI_GUID BeforeBootWaypoint = "463ee173-1485-4749-b782-9130ddf22eaa"_guid;
// A POST code is about to go out. The data is a `PostCodeWaypointData`.
inline constexpr EFI_GUID PostCodeWaypoint = "3cbdd55b-9ad7-4f86-8957-80e48191fc28"_guid;

enum class WaypointPriority : uint32_t {
  Highest = 16,
  High = 9,
  Medium = 8,
  Low = 7,
  Lowest = 6,
  Idle = 0,  // Not a handler's priority: no dispatch is running.
};

// In dispatch order. The position of a priority is the index of its lists in `WaypointRecord`.
inline constexpr std::array WaypointPriorities = {WaypointPriority::Highest, WaypointPriority::High,
                                                  WaypointPriority::Medium, WaypointPriority::Low,
                                                  WaypointPriority::Lowest};

// The handlers' answer to the caller that triggered the waypoint.
enum class WaypointStatus : uint32_t {
  NotHandled = 0,         // Do the default work.
  SkipDefault = 1,        // Skip the default work and ignore the output fields.
  TakeData = 2,           // Do the default work with the output fields of the payload.
  TakeDataAndResult = 4,  // Take the output fields and the result, and skip the default work.

  // Added by a handler to end the dispatch. The caller never sees it.
  EndDispatch = 0x80,
};

constexpr WaypointStatus operator|(WaypointStatus left, WaypointStatus right) {
  return WaypointStatus{static_cast<uint32_t>(left) | static_cast<uint32_t>(right)};
}

// The first member of every waypoint's data record, followed by that waypoint's payload.
struct WaypointData {
  uint32_t size = 8;  // Of the whole record.
  WaypointStatus status = WaypointStatus::NotHandled;
};
static_assert(sizeof(WaypointData) == 8);

struct PostCodeWaypointData {
  WaypointData header{.size = 12};
  uint32_t code = 0;
};
static_assert(sizeof(PostCodeWaypointData) == 12);

// Called with no event and with its own `WaypointHandlerRecord` as the context.
using WaypointHandler = void(EFIAPI*)(EFI_EVENT event, void* context);

// One for each waypoint, from its first registration or trigger to the end of the phase.
struct WaypointRecord {
  static constexpr Signature ExpectedSignature = "QPCH"_signature;

  Signature signature;
  LIST_ENTRY link;  // In `WaypointListProtocol::waypoints`.
  std::array<LIST_ENTRY, WaypointPriorities.size()> handlers;
  std::array<LIST_ENTRY, WaypointPriorities.size()> dispatchQueues;  // Set up by each trigger.
  uint64_t triggerCount;
  WaypointPriority currentPriority;
  EFI_GUID guid;
  WaypointData* data;  // Of the current or the last dispatch.
};
static_assert(sizeof(WaypointRecord) == 224);
static_assert(offsetof(WaypointRecord, guid) == 196);

// One for each registration. Its address is the registration handle.
struct WaypointHandlerRecord {
  static constexpr Signature ExpectedSignature = "QPCP"_signature;

  Signature signature;
  LIST_ENTRY link;          // In the handler list of its priority.
  LIST_ENTRY dispatchLink;  // The forward link is null while the handler is not queued.
  EFI_GUID guid;
  WaypointPriority priority;
  WaypointHandler handler;
  std::array<const void*, 3> debugPointers;  // Recorded only by a debug build.
};
static_assert(sizeof(WaypointHandlerRecord) == 96);
static_assert(offsetof(WaypointHandlerRecord, handler) == 64);

// Installed once for each phase, in that phase's protocol database.
struct WaypointListProtocol {
  static constexpr EFI_GUID Guid = "f4540d21-18c6-4e74-bc2d-3c6fa08d8bc6"_guid;

  LIST_ENTRY waypoints;
};
static_assert(sizeof(WaypointListProtocol) == 16);

}  // namespace qyx
