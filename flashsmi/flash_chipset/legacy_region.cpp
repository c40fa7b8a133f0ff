#include "flashsmi/flash_chipset/legacy_region.h"

#include <array>

#include "include/flash_chipset_registers.h"
#include "platform/hardware/io.h"

namespace qyx::flash_chipset {
namespace {

constexpr Port32 PciConfigAddress{PciConfigAddressPort};

// Of the host bridge's seven registers, the first is for the last segment, then two for each other.
constexpr AddressRange LegacyRegion{0xC0000, 0x40000};
constexpr uint32_t SegmentSize = 64 * KiB;
constexpr size_t LastSegment = 3;
using PamValues = std::array<uint8_t, 7>;
constexpr PamValues ReadWritePam = {0x30, 0x33, 0x33, 0x33, 0x33, 0x33, 0x33};
constexpr PamValues ReadOnlyPam = {0x10, 0x11, 0x11, 0x11, 0x11, 0x33, 0x33};

void WritePam(size_t index, const PamValues& values) {
  const uint64_t offset = FirstPamRegister + index;
  PciConfigAddress.Write(PciConfigEnable | static_cast<uint32_t>(AlignDown(offset, 4)));
  Port8{PciConfigDataPort + offset % 4}.Write(values[index]);
}

}  // namespace

EFI_STATUS EFIAPI LegacyRegionAccess(uint32_t address, uint32_t length, LegacyRegionMode mode) {
  if (mode > LegacyRegionMode::ReadOnly || length == 0 || !LegacyRegion.Contains({address, length}))
    return EFI_INVALID_PARAMETER;
  const PamValues& values = mode == LegacyRegionMode::ReadOnly ? ReadOnlyPam : ReadWritePam;
  const size_t first = (address - LegacyRegion.base) / SegmentSize;
  const size_t last = (address - LegacyRegion.base + length - 1) / SegmentSize;
  for (size_t segment = first; segment <= last; ++segment) {
    if (segment == LastSegment) {
      WritePam(0, values);
    } else {
      WritePam(2 * segment + 1, values);
      WritePam(2 * segment + 2, values);
    }
  }
  return EFI_SUCCESS;
}

}  // namespace qyx::flash_chipset
