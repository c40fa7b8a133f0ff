// A board without devices, for as long as there is no `board_devices` target.
#include "board/devices/devices.h"

bool qyx::board::Devices::Access(BusAccess&) { return false; }
bool qyx::board::Devices::CopyFromMemory(uint64_t, std::span<uint8_t>) { return false; }
