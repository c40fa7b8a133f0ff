// The configuration space of one PCI function: a fixed identity, and registers that hold what is
// written to them.
#pragma once

#include <array>
#include <concepts>
#include <cstring>

#include "board/devices/bus.h"
#include "platform/hardware/pci.h"
#include "platform/runtime/bits.h"

namespace qyx::board {

class PciConfig {
 public:
  static constexpr uint16_t Intel = 0x8086;

  PciConfig(PciFunction function, uint16_t vendorId, uint16_t deviceId) : base_(function.Base()) {
    Set(pci::VendorId, vendorId);
    Set(pci::DeviceId, deviceId);
  }

  bool Access(BusAccess& access) {
    const uint64_t offset = access.address - base_;
    if (access.space != BusSpace::Memory || !FitsIn(offset, access.width, bytes_.size()))
      return false;
    if (!access.IsWrite())
      memcpy(&access.value, &bytes_[offset], access.width);
    else if (offset >= pci::Command)
      memcpy(&bytes_[offset], &access.value, access.width);
    return true;
  }

  template <std::unsigned_integral T>
  T Get(uint16_t offset) const {
    T value;
    memcpy(&value, &bytes_[offset], sizeof value);
    return value;
  }

  template <std::unsigned_integral T>
  void Set(uint16_t offset, T value) {
    memcpy(&bytes_[offset], &value, sizeof value);
  }

 private:
  uint64_t base_;
  std::array<uint8_t, 4 * KiB> bytes_{};
};

}  // namespace qyx::board
