// Triggers the browser's waypoints.
#pragma once

#include "include/browser_waypoints.h"
#include "library/waypoint/waypoint.h"

namespace qyx::browser {

// Fills in the record's header, and gives the answer of the handlers.
template <typename Data>
WaypointStatus Trigger(const EFI_GUID& waypoint, Data& data) {
  data.header = {.size = sizeof data};
  (void)WaypointTrigger(waypoint, data.header);
  return data.header.status;
}

inline void Trigger(const EFI_GUID& waypoint) {
  WaypointData data;
  (void)WaypointTrigger(waypoint, data);
}

}  // namespace qyx::browser
