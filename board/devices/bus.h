// One access of a driver to the hardware, as the device models see it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qyx::board {

// PCI configuration accesses are memory accesses from `PciExpressBase` on.
enum class BusSpace : uint8_t { Port, Memory, Msr };
enum class BusDirection : uint8_t { Read, Write };

struct BusAccess {
  BusSpace space;
  BusDirection direction;
  uint8_t width;  // In bytes.
  uint64_t address;
  uint64_t value = 0;  // What is written, or what the model answers to a read.

  bool IsWrite() const { return direction == BusDirection::Write; }
  bool operator==(const BusAccess&) const = default;
};

}  // namespace qyx::board
