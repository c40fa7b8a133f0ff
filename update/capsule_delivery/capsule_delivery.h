// CapsuleDeliveryDxe: applies the capsule files that the operating system has left on a disk.
#pragma once

#include "library/waypoint/waypoint.h"
#include "update/capsule_delivery/settings.h"

namespace qyx::capsule_delivery {

class CapsuleDelivery {
 public:
  explicit CapsuleDelivery(const Settings& settings) : settings_(settings) {}

  EFI_STATUS Start();

 private:
  EFI_STATUS ProcessOnceAt(const EFI_GUID& waypoint, WaypointHook& hook);
  void ProcessCapsulesOnDisk() const;
  void ResetAfterCapsules(const std::optional<EFI_GUID>& lastCapsule) const;

  Settings settings_;
  WaypointHook beforeBoot_;
  WaypointHook altWaypoint_;
};

}  // namespace qyx::capsule_delivery
