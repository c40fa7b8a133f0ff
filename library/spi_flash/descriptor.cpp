#include "library/spi_flash/descriptor.h"

#include <utility>

#include "library/chipset/chipset.h"
#include "platform/runtime/bits.h"

namespace qyx {
namespace {

// Offsets from SPIBAR.
constexpr uint32_t RegionAccess = 0x50;       // FRAP
constexpr uint32_t BiosPrimaryRegion = 0x58;  // BFPREG
constexpr uint32_t DescriptorControl = 0xB4;  // FDOC
constexpr uint32_t DescriptorData = 0xB8;     // FDOD

constexpr uint32_t SectionAndIndexMask = 0x7FFC;
constexpr BitField ComponentCountLessOne{8, 2};
constexpr BitField FirstDensity{0, 4};
constexpr BitField SecondDensity{4, 4};
constexpr BitField RegionBase{0, 15};
constexpr BitField RegionLimit{16, 15};

constexpr uint32_t RegionUnit = 4 * KiB;
constexpr uint8_t RegionCount = 17;
constexpr uint8_t RegionsWithAccessBits = 6;

uint64_t SpiBar() { return AlignDown(PchSpi.Config32(pci::Bar0).Read(), 4 * KiB); }

uint64_t ComponentSize(uint32_t density) { return uint64_t{512 * KiB} << density; }

bool BiosMayReadAndWrite(uint8_t region) {
  if (region >= RegionsWithAccessBits)
    return true;
  const uint32_t readAndWrite = (Bit(0) | Bit(8)) << region;
  return (Mmio16{SpiBar() + RegionAccess}.Read() & readAndWrite) == readAndWrite;
}

}  // namespace

uint32_t SpiReadDescriptor(DescriptorSection section, uint32_t index) {
  const uint64_t spiBar = SpiBar();
  Mmio32{spiBar + DescriptorControl}.AndThenOr(~SectionAndIndexMask,
                                               std::to_underlying(section) | index);
  return Mmio32{spiBar + DescriptorData}.Read();
}

uint8_t SpiGetComponentCount() {
  const uint32_t map0 = SpiReadDescriptor(DescriptorSection::Map, 4);
  return static_cast<uint8_t>(ComponentCountLessOne.Get(map0) + 1);
}

uint32_t SpiGetComponentDensity() { return SpiReadDescriptor(DescriptorSection::Component, 0); }

uint64_t SpiGetTotalFlashSize() {
  const uint32_t densities = SpiGetComponentDensity();
  const uint64_t first = ComponentSize(FirstDensity.Get(densities));
  return SpiGetComponentCount() == 2 ? first + ComponentSize(SecondDensity.Get(densities)) : first;
}

uint32_t SpiReadBiosRegionOffset() {
  return RegionBase.Get(Mmio32{SpiBar() + BiosPrimaryRegion}.Read()) * RegionUnit;
}

void SpiBuildRegionTable(std::span<SpiRegionEntry> table) {
  if (table.empty())
    return;
  size_t rows = 0;
  for (uint8_t region = 0; region < RegionCount && rows < table.size() - 1; ++region) {
    const uint32_t bounds = SpiReadDescriptor(DescriptorSection::Region, 4 * region);
    const uint32_t base = RegionBase.Get(bounds) * RegionUnit;
    const uint32_t limit = RegionLimit.Get(bounds) * RegionUnit;
    if (base <= limit)
      table[rows++] = {region, base, limit - base + RegionUnit, BiosMayReadAndWrite(region)};
  }
  table[rows] = {SpiRegionEntry::EndOfTable, 0, 0, 0};
}

}  // namespace qyx
