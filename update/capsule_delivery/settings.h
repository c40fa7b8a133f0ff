// The build settings of CapsuleDeliveryDxe.
#pragma once

#include "include/capsule_delivery.h"

namespace qyx::capsule_delivery {

struct Settings {
  // Capsule files are processed at `BeforeBootWaypoint`.
  bool capsuleOnDiskAtBeforeBoot = true;
  // With `capsuleAltFlow`, they are processed at `AltCapsuleWaypoint` too.
  bool capsuleOnDiskAtAltWaypoint = true;
  // Also makes a stored system-firmware capsule set `UpdateProgress` to 0.
  bool capsuleAltFlow = false;

  // `EcUpdateProtocol` is called before the reset ...
  bool ecUpdateAfterCapsules = true;
  // ... but only if the last file was a system-firmware capsule.
  bool ecUpdateOnlyAfterSystemFirmware = true;

  uint32_t capsuleSupportMask = DefaultCapsuleSupportMask;
  // Other drivers may draw the progress in our place.
  bool capsuleProgressWaypointEnable = false;
};

}  // namespace qyx::capsule_delivery
