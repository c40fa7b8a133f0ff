// What an attacker puts where an SMI takes a 32-bit pointer or size. For the host and the board.
#pragma once

#include <array>

#include "platform/runtime/bits.h"

namespace qyx::test {

struct HostileValue {
  const char* name;
  uint32_t value;
};

// Addresses at which a record of `size` bytes, at least 2, does not lie wholly inside `buffer`.
constexpr auto HostilePointers(AddressRange buffer, AddressRange smram, uint32_t size) {
  const auto at = [](const char* name, uint64_t address) {
    return HostileValue{name, static_cast<uint32_t>(address)};
  };
  return std::array{
      at("null", 0),
      at("start of SMRAM", smram.base),
      at("inside SMRAM", smram.base + smram.size / 2),
      at("across the start of SMRAM", smram.base - 1),
      at("across the end of SMRAM", smram.End() - 1),
      at("wrapping at 4 GB", UINT32_MAX),
      at("one byte before the buffer", buffer.base - 1),
      at("one byte past the buffer", buffer.End() - size + 1),
      at("behind the buffer", buffer.End()),
  };
}

// Sizes for data at `address`, which lies inside `buffer`. All but the first leave the buffer.
constexpr auto HostileSizes(AddressRange buffer, AddressRange smram, uint64_t address) {
  const auto upTo = [address](const char* name, uint64_t end) {
    return HostileValue{name, static_cast<uint32_t>(end - address)};
  };
  return std::array{
      HostileValue{"zero", 0},
      upTo("one byte past the buffer", buffer.End() + 1),
      upTo("reaching into SMRAM", smram.base + 1),
      upTo("wrapping to address 1", 1),
      HostileValue{"negative as 32 bits", 0x80000000},
      HostileValue{"wrapping when a header is added", UINT32_MAX - 3},
      HostileValue{"all ones", UINT32_MAX},
  };
}

}  // namespace qyx::test
