// The sideband channel of a lane adapter of the host router, through which the router and its
// retimers are reached: as the retimer update and the board's model know it.
#pragma once

#include "platform/runtime/bits.h"

namespace qyx::sideband {

// Dwords in the adapter's configuration space.
inline constexpr uint16_t Control = 128;
inline constexpr uint16_t Data = 129;

// Of `Control`.
inline constexpr BitField Number{0, 8};
inline constexpr BitField Length{8, 8};  // In bytes.
inline constexpr BitField Target{16, 3};
inline constexpr BitField Index{20, 3};  // Of the retimer.
inline constexpr uint32_t IsWrite = Bit(24);
inline constexpr uint32_t NoResponse = Bit(25);
// Either of them fails the transfer.
inline constexpr uint32_t ErrorBits = NoResponse | Bit(26);
inline constexpr uint32_t Pending = Bit(31);

// Of `Target`.
inline constexpr uint32_t TargetRouter = 0;
inline constexpr uint32_t TargetRetimer = 2;

}  // namespace qyx::sideband
