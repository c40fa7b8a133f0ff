// Resets, the shutdown, and two services that belong to no command.
#pragma once

#include "include/flash_chipset_services.h"

namespace qyx::flash_chipset {

enum class ResetScope : uint8_t { Host, WithMe };
void Reboot(ResetScope scope);

// As the members of `FlashChipsetServicesProtocol`.
EFI_STATUS EFIAPI ResetByType(ChipsetResetType type);
EFI_STATUS EFIAPI FullReset();
EFI_STATUS EFIAPI ShutdownSystem();
// Changes whole 64 KB segments of the memory from 0xC0000 to 1 MB.
EFI_STATUS EFIAPI LegacyRegionAccess(uint32_t address, uint32_t length, LegacyRegionMode mode);
// Turns a port off and on again.
EFI_STATUS EFIAPI SataPortToggle(size_t portIndex);

}  // namespace qyx::flash_chipset
