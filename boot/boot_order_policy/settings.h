// The build settings and OEM services of BootOrderPolicyDxe.
#pragma once

#include "boot/boot_library/boot_library.h"
#include "boot/boot_order_policy/order_tables.h"

namespace qyx::boot_order {

struct Settings {
  boot_library::Settings library;

  // These answer EFI_MEDIA_CHANGED when they have filled in their argument. Otherwise the built-in
  // order applies, and no disk counts as internal.
  EFI_STATUS (*OemOrderTables)(OrderTables& tables) = [](OrderTables&) { return EFI_UNSUPPORTED; };
  EFI_STATUS (*OemInternalDisks)(InternalDisks& disks) = [](InternalDisks& disks) {
    disks = BuiltInInternalDisks;
    return EFI_MEDIA_CHANGED;
  };
};

}  // namespace qyx::boot_order
