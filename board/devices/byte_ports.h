// Connects a model made of 8-bit ports to the bus.
#pragma once

#include "board/devices/bus.h"

namespace qyx::board {

// The model has `Claims(port)`, `Read(port)` and `Write(port, value)`. Wider accesses are not its.
bool AccessBytePorts(auto& model, BusAccess& access) {
  const auto port = static_cast<uint16_t>(access.address);
  if (access.space != BusSpace::Port || access.width != 1 || !model.Claims(port))
    return false;
  if (access.IsWrite())
    model.Write(port, static_cast<uint8_t>(access.value));
  else
    access.value = model.Read(port);
  return true;
}

}  // namespace qyx::board
