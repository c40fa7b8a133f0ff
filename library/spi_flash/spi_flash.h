// SpiFlashLibrary: the flash behind the PCH's SPI controller. Erases and writes go through the
// chipset's SPI service, or in SMM through BIOS Guard where that is present.
#pragma once

#include "include/flash_device.h"
#include "library/spi_flash/cache.h"
#include "library/spi_flash/descriptor.h"
#include "platform/runtime/bytes.h"

namespace qyx {

// Where the firmware build expects the BIOS region in memory.
inline constexpr AddressRange ConfiguredBiosWindow{0xFF400000, 12 * MiB};

// Which base the addresses given to this library count from.
enum class FlashAccessMode : uint8_t { ConfiguredBase = 0, DescriptorBase = 1 };

struct SpiFlashSettings {
  AddressRange window = ConfiguredBiosWindow;
  FlashAccessMode accessMode = FlashAccessMode::ConfiguredBase;
};

// Reads the flash descriptor and sets `FlashBasePcd`.
EFI_STATUS SpiLibConstructor(const SpiFlashSettings& settings = {});

FlashAccessMode FlashDeviceGetAccessMode();
// The memory address of the BIOS region. The regions before it have the addresses below.
uint64_t SpiGetFlashBase();
// The offset of the BIOS region in the flash.
uint32_t SpiGetBiosRegionOffset();
// As the constructor found it.
const SpiRegionTable& SpiGetRegionTable();

// A range that does not lie between the start of the flash and the end of the BIOS region is
// refused whole, with EFI_INVALID_PARAMETER. Without a chipset service: EFI_UNSUPPORTED.
EFI_STATUS SpiFlashErase(uint64_t address, size_t length);
// `written` tells how far it got. Flushes the caches over as many bytes at `flushAddress`.
EFI_STATUS SpiFlashWrite(uint64_t address, ByteSpan source, size_t& written, uint64_t flushAddress);

// The first `length` bytes, at most 4, of the part's JEDEC id.
Result<uint32_t> SpiReadJedecId(uint32_t length);

// Fills in what the part's JESD216 parameters tell. EFI_UNSUPPORTED for a part that has none or
// cannot erase 4 KB; `config` is then left as it was.
EFI_STATUS SpiReadSfdp(SpiPartConfig& config);

}  // namespace qyx
