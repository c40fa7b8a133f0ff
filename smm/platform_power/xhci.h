// Handing the USB controller over to the operating system.
#pragma once

#include "platform/runtime/smm.h"

namespace qyx::platform_power {

// Keeps the controller from raising SMIs. EFI_NOT_FOUND without it or its legacy support.
EFI_STATUS EndUsbLegacySmis(const SmramMap& smram);

}  // namespace qyx::platform_power
