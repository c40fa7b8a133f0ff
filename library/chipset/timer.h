// Waiting and measuring on the chipset's own timers, which also works in SMM.
#pragma once

#include <cstdint>

namespace qyx {

void PmTimerStall(uint64_t microseconds);

// Ticks of the time stamp counter in a second, measured against one millisecond of the PIT.
uint64_t CalculateTscFrequency();

}  // namespace qyx
