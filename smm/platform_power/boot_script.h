// Adds to the boot script, which the firmware replays on a resume from S3.
#pragma once

#include "platform/hardware/pci.h"
#include "platform/uefi/base.h"

namespace qyx::platform_power {

EFI_STATUS RecordIoWrite8(uint16_t port, uint8_t value);
EFI_STATUS RecordMemoryWrite32(uint64_t address, uint32_t value);
EFI_STATUS RecordPciWrite32(PciFunction function, uint16_t offset, uint32_t value);
EFI_STATUS RecordPciAndThenOr8(PciFunction function, uint16_t offset, uint8_t keep, uint8_t set);

}  // namespace qyx::platform_power
