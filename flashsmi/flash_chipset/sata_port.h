// A SATA port turned off and on again, so that its device starts afresh.
#pragma once

#include "include/flash_chipset_services.h"

namespace qyx::flash_chipset {

// As the member of `FlashChipsetServicesProtocol`.
EFI_STATUS EFIAPI SataPortToggle(size_t portIndex);

}  // namespace qyx::flash_chipset
