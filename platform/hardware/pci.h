// PCI configuration space of segment 0, through its memory-mapped window.
#pragma once

#include "platform/hardware/io.h"

namespace qyx {

// A build setting: where the platform puts the window.
inline constexpr uint64_t PciExpressBase = 0xC0000000;

// The registers of every type 0 header.
namespace pci {
inline constexpr uint16_t VendorId = 0x00;
inline constexpr uint16_t DeviceId = 0x02;
inline constexpr uint16_t Command = 0x04;
inline constexpr uint16_t Status = 0x06;
inline constexpr uint16_t RevisionId = 0x08;
inline constexpr uint16_t Bar0 = 0x10;
inline constexpr uint16_t Bar1 = 0x14;
inline constexpr uint16_t CapabilityPointer = 0x34;

inline constexpr uint16_t CommandIoSpace = 1 << 0;
inline constexpr uint16_t CommandMemorySpace = 1 << 1;
inline constexpr uint16_t CommandBusMaster = 1 << 2;
}  // namespace pci

// constexpr PciFunction Lpc{0, 31, 0};
// Lpc.Config16(pci::DeviceId).Read();
struct PciFunction {
  uint8_t bus;
  uint8_t device;
  uint8_t function;

  constexpr uint32_t Offset() const { return bus << 20 | device << 15 | function << 12; }
  constexpr uint64_t Base() const { return PciExpressBase + Offset(); }

  constexpr Mmio8 Config8(uint16_t offset) const { return Mmio8{Base() + offset}; }
  constexpr Mmio16 Config16(uint16_t offset) const { return Mmio16{Base() + offset}; }
  constexpr Mmio32 Config32(uint16_t offset) const { return Mmio32{Base() + offset}; }

  bool IsPresent() const { return Config16(pci::VendorId).Read() != 0xFFFF; }

  constexpr bool operator==(const PciFunction&) const = default;
};

}  // namespace qyx
