// A debug card at port 0x80.
#pragma once

#include "board/devices/bus.h"
#include "board/devices/history.h"

namespace qyx::board {

struct PostPort {
  static constexpr uint16_t Port = 0x80;

  bool Access(BusAccess& access) {
    if (access.space != BusSpace::Port || access.address != Port || !access.IsWrite())
      return false;
    codes.Add(static_cast<uint16_t>(access.value));
    return true;
  }

  History<uint16_t, 64> codes;
};

}  // namespace qyx::board
