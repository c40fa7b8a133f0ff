#include "update/capsule_delivery/capsule_delivery.h"

EFI_STATUS qyx::ImageMain() {
  return StartOnce<capsule_delivery::CapsuleDelivery>(capsule_delivery::Settings{});
}
