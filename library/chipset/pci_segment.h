// MultiSegmentPciLibrary: configuration space by segment address, for segments 0 and 1.
//
//   PciSegment16(PciSegmentAddress(1, {0, 1, 0}, pci::Command)).Or(pci::CommandMemorySpace);
#pragma once

#include "platform/hardware/pci.h"

namespace qyx {

constexpr uint64_t PciSegmentAddress(uint16_t segment, PciFunction function, uint16_t offset) {
  return uint64_t{segment} << 32 | function.Offset() | offset;
}

// The window of segment 1 lies 256 MB above that of segment 0.
constexpr uint32_t PciSegmentEcamOffset(uint64_t address) {
  constexpr uint64_t SecondSegment = uint64_t{1} << 32;
  return static_cast<uint32_t>(address | (address & SecondSegment) >> 4);
}

// Each has Read, Write, And, Or and AndThenOr.
constexpr Mmio8 PciSegment8(uint64_t address) {
  return Mmio8{PciExpressBase + PciSegmentEcamOffset(address)};
}
constexpr Mmio16 PciSegment16(uint64_t address) { return Mmio16{PciSegment8(address).Address()}; }
constexpr Mmio32 PciSegment32(uint64_t address) { return Mmio32{PciSegment8(address).Address()}; }

}  // namespace qyx
