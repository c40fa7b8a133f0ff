// The resets and the shutdown that the tools' commands end with.
#pragma once

#include "include/flash_chipset_services.h"

namespace qyx::flash_chipset {

enum class ResetScope : uint8_t { Host, WithMe };
void Reboot(ResetScope scope);

// As the members of `FlashChipsetServicesProtocol`.
EFI_STATUS EFIAPI ResetByType(ChipsetResetType type);
EFI_STATUS EFIAPI FullReset();
EFI_STATUS EFIAPI ShutdownSystem();

}  // namespace qyx::flash_chipset
