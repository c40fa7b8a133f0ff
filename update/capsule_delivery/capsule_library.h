// Hands a capsule to the firmware management instance that claims it, or stores it for the next
// boot.
#pragma once

#include "library/capsule/capsule.h"
#include "library/waypoint/waypoint.h"
#include "update/capsule_delivery/capsule_volume.h"
#include "update/capsule_delivery/fmp_cache.h"
#include "update/capsule_delivery/progress_bar.h"
#include "update/capsule_delivery/settings.h"

namespace qyx::capsule_delivery {

// Makes the image's `CapsuleLibrary`. Destroying that closes its events.
EFI_STATUS CapsuleDeliveryInit(const Settings& settings);

class CapsuleLibrary {
 public:
  explicit CapsuleLibrary(const Settings& settings) : settings_(settings) {}

  EFI_STATUS Start();

  // Whether the body starts with a GUID that an instance claims, and so is a capsule of its own.
  bool HoldsNestedCapsule(const Capsule& capsule);

  // EFI_INVALID_PARAMETER for sizes that lie. EFI_UNSUPPORTED when no instance claims the capsule,
  // and for every failure of the instance.
  EFI_STATUS HandleCapsuleOrPayload(ByteSpan bytes);

  const CapsuleVolumes& Volumes() const { return volumes_; }

 private:
  EFI_STATUS HandleOneCapsule(const Capsule& capsule);
  EFI_STATUS Persist(const Capsule& capsule, const FmpTarget& target);
  EFI_STATUS PersistCapsuleToDisk(const Capsule& capsule, const FmpTarget& target);
  EFI_STATUS Apply(const Capsule& capsule, const FmpTarget& target);
  EFI_STATUS FmpProgressCallback(size_t completion);

  Settings settings_;
  FmpCache cache_;
  CapsuleVolumes volumes_;
  ProgressBar progressBar_;
  CapsuleProgressProtocol progress_{};
  WaypointHook beforeBoot_;
  uint64_t persistedFiles_ = 0;
};

}  // namespace qyx::capsule_delivery
