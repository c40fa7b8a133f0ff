// Connects a register that holds what is written to the bus.
#pragma once

#include <cstring>

#include "board/devices/bus.h"
#include "platform/runtime/bits.h"

namespace qyx::board {

// Claims any access that lies wholly within `cells`.
template <typename T>
bool AccessPlainRegister(BusAccess& access, BusSpace space, uint64_t address, T& cells) {
  const uint64_t offset = access.address - address;
  if (access.space != space || !FitsIn(offset, access.width, sizeof cells))
    return false;
  uint8_t* bytes = reinterpret_cast<uint8_t*>(&cells) + offset;
  if (access.IsWrite())
    memcpy(bytes, &access.value, access.width);
  else
    memcpy(&access.value, bytes, access.width);
  return true;
}

}  // namespace qyx::board
