#include "boot/boot_order_policy/boot_order_policy.h"

EFI_STATUS qyx::ImageMain() {
  return StartOnce<boot_order::BootOrderPolicy>(boot_order::Settings{});
}
