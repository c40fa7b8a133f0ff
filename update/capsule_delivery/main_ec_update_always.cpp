// The second build: the embedded controller may update itself after capsules of any kind.
#include "update/capsule_delivery/capsule_delivery.h"

EFI_STATUS qyx::ImageMain() {
  return StartOnce<capsule_delivery::CapsuleDelivery>(
      capsule_delivery::Settings{.ecUpdateOnlyAfterSystemFirmware = false});
}
