// All device models of the laptop. The virtual board and the host test bed each have one of these.
#pragma once

#include <span>
#include <type_traits>

#include "board/devices/bus.h"

namespace qyx::board {

// On the board, DXE drivers, SMM drivers and applications share one copy, each with its own code.
// So a model holds no pointers and has no virtual functions.
struct Devices {
  // Both are false when no model claims the address.
  bool Access(BusAccess& access);
  bool CopyFromMemory(uint64_t address, std::span<uint8_t> destination);
};
static_assert(std::is_trivially_copyable_v<Devices>);

}  // namespace qyx::board
