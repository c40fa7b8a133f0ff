// The power-management registers and bits that the driver uses, beyond those of chipset.h.
#pragma once

#include "library/chipset/chipset.h"
#include "platform/runtime/bits.h"

namespace qyx::platform_power {

// Of `Pm1Status`, where writing a one clears, and of `Pm1Enable`.
inline constexpr uint16_t PowerButtonEvent = Bit(8);
inline constexpr uint16_t RtcEvent = Bit(10);
inline constexpr uint16_t PcieWakeDisable = Bit(14);

// The lower half of `GpeEnable`, and bits of both.
inline constexpr Port16 GpeEnableLow{GpeEnable.Address()};
inline constexpr uint32_t PmeWake = Bit(13);
inline constexpr uint32_t GpioWake = Bit(15);

// Of `ResetControl`.
inline constexpr uint8_t FullReset = 6;

inline constexpr PciFunction HostBridge{0, 0, 0};

}  // namespace qyx::platform_power
