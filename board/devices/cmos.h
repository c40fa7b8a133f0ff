// A bank of battery-backed bytes behind an index port and the data port after it.
#pragma once

#include <array>
#include <cstdint>

namespace qyx::board {

template <uint16_t IndexPort, size_t Size>
class Cmos {
 public:
  static constexpr bool Claims(uint16_t port) { return port == IndexPort || port == IndexPort + 1; }

  uint8_t Read(uint16_t port) const { return port == IndexPort ? index : bytes[index % Size]; }

  void Write(uint16_t port, uint8_t value) {
    if (port == IndexPort)
      index = value;
    else
      bytes[index % Size] = value;
  }

  std::array<uint8_t, Size> bytes{};
  uint8_t index = 0;  // In the standard bank, bit 7 is the NMI mask.
};

}  // namespace qyx::board
