// A bank of battery-backed bytes behind an index port and the data port after it.
#pragma once

#include <array>
#include <cstdint>

#include "include/pc_ports.h"

namespace qyx::board {

template <size_t Size>
class Cmos {
 public:
  constexpr explicit Cmos(const CmosBank& bank)
      : indexPort_(bank.index.Address()), dataPort_(bank.data.Address()) {}

  bool Claims(uint16_t port) const { return port == indexPort_ || port == dataPort_; }

  uint8_t Read(uint16_t port) const { return port == indexPort_ ? index : bytes[index % Size]; }

  void Write(uint16_t port, uint8_t value) {
    if (port == indexPort_)
      index = value;
    else
      bytes[index % Size] = value;
  }

  std::array<uint8_t, Size> bytes{};
  uint8_t index = 0;  // In the standard bank, bit 7 is the NMI mask.

 private:
  uint64_t indexPort_;
  uint64_t dataPort_;
};

}  // namespace qyx::board
