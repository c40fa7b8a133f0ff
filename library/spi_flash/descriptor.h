// The flash descriptor, as the SPI controller shows it. These need no constructor. In SMM they are
// EFI_ACCESS_DENIED while a register of the controller lies in SMRAM, and once SMM is locked unless
// one of them was called before.
#pragma once

#include <span>

#include "include/flash_device.h"
#include "platform/runtime/result.h"

namespace qyx {

enum class DescriptorSection : uint32_t { Map = 0x0000, Component = 0x1000, Region = 0x2000 };

// `index` is the byte offset of a DWORD in the section.
Result<uint32_t> SpiReadDescriptor(DescriptorSection section, uint32_t index);

Result<uint8_t> SpiGetComponentCount();
// Bits 0-3 for the first component and 4-7 for the second; density n is 512 KB << n.
Result<uint32_t> SpiGetComponentDensity();
Result<uint64_t> SpiGetTotalFlashSize();

// The offset of the BIOS region in the flash.
Result<uint32_t> SpiReadBiosRegionOffset();

// A row for each region that is present, as far as they fit, and the end row.
EFI_STATUS SpiBuildRegionTable(std::span<SpiRegionEntry> table);

}  // namespace qyx
