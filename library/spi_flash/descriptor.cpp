#include "library/spi_flash/descriptor.h"

#include <utility>

#include "library/chipset/chipset.h"
#include "platform/runtime/bits.h"
#include "platform/runtime/guard.h"
#include "platform/runtime/protocol.h"
#include "platform/runtime/smm.h"
#include "platform/uefi/smm.h"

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

// In SMM each register is checked against SMRAM: the operating system can move SPIBAR onto it, and
// a write through it would then change SMM's own memory. The map is read once, on first use, while
// boot services may still be called.
struct SpiBarGuard {
  EFI_STATUS Start() {
    if (IsProtocolInstalled(EFI_SMM_READY_TO_LOCK_PROTOCOL::Guid))
      return EFI_ACCESS_DENIED;
    smram = TRY(SmramMap::Load());
    return EFI_SUCCESS;
  }

  SmramMap smram;
};

template <std::unsigned_integral T>
Result<Mmio<T>> SpiRegister(uint32_t offset) {
  const uint64_t address = AlignDown(PchSpi.Config32(pci::Bar0).Read(), 4 * KiB) + offset;
  if (InSmm()) {
    TRY(StartOnce<SpiBarGuard>());
    if (!ImageState<SpiBarGuard>().smram.IsOutside({address, sizeof(T)}))
      return EFI_ACCESS_DENIED;
  }
  return Mmio<T>{address};
}

uint64_t ComponentSize(uint32_t density) { return uint64_t{512 * KiB} << density; }

Result<bool> BiosMayReadAndWrite(uint8_t region) {
  if (region >= RegionsWithAccessBits)
    return true;
  const uint32_t readAndWrite = (Bit(0) | Bit(8)) << region;
  return (TRY(SpiRegister<uint16_t>(RegionAccess)).Read() & readAndWrite) == readAndWrite;
}

}  // namespace

Result<uint32_t> SpiReadDescriptor(DescriptorSection section, uint32_t index) {
  const Mmio32 control = TRY(SpiRegister<uint32_t>(DescriptorControl));
  const Mmio32 data = TRY(SpiRegister<uint32_t>(DescriptorData));
  control.AndThenOr(~SectionAndIndexMask, std::to_underlying(section) | index);
  return data.Read();
}

Result<uint8_t> SpiGetComponentCount() {
  const uint32_t map0 = TRY(SpiReadDescriptor(DescriptorSection::Map, 4));
  return static_cast<uint8_t>(ComponentCountLessOne.Get(map0) + 1);
}

Result<uint32_t> SpiGetComponentDensity() {
  return SpiReadDescriptor(DescriptorSection::Component, 0);
}

Result<uint64_t> SpiGetTotalFlashSize() {
  const uint32_t densities = TRY(SpiGetComponentDensity());
  const uint64_t first = ComponentSize(FirstDensity.Get(densities));
  return TRY(SpiGetComponentCount()) == 2 ? first + ComponentSize(SecondDensity.Get(densities))
                                          : first;
}

Result<uint32_t> SpiReadBiosRegionOffset() {
  return RegionBase.Get(TRY(SpiRegister<uint32_t>(BiosPrimaryRegion)).Read()) * RegionUnit;
}

EFI_STATUS SpiBuildRegionTable(std::span<SpiRegionEntry> table) {
  if (table.empty())
    return EFI_SUCCESS;
  size_t rows = 0;
  // A table that could not be read whole ends where the reading stopped.
  const ScopeExit end{[&] { table[rows] = {SpiRegionEntry::EndOfTable, 0, 0, 0}; }};
  for (uint8_t region = 0; region < RegionCount && rows < table.size() - 1; ++region) {
    const uint32_t bounds = TRY(SpiReadDescriptor(DescriptorSection::Region, 4 * region));
    const uint32_t base = RegionBase.Get(bounds) * RegionUnit;
    const uint32_t limit = RegionLimit.Get(bounds) * RegionUnit;
    if (base <= limit)
      table[rows++] = {region, base, limit - base + RegionUnit, TRY(BiosMayReadAndWrite(region))};
  }
  return EFI_SUCCESS;
}

}  // namespace qyx
