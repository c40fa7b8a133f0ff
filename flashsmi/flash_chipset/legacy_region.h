// The memory from 0xC0000 to 1 MB, which the host bridge's PAM registers map to DRAM or not.
#pragma once

#include "include/flash_chipset_services.h"

namespace qyx::flash_chipset {

// As the member of `FlashChipsetServicesProtocol`. Changes whole 64 KB segments.
EFI_STATUS EFIAPI LegacyRegionAccess(uint32_t address, uint32_t length, LegacyRegionMode mode);

}  // namespace qyx::flash_chipset
