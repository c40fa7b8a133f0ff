// Where the emulator and its stock firmware put things. Keep in step with tools/board/emulator.py.
#pragma once

#include "platform/runtime/bits.h"

namespace qyx::board::emulator {

// Backed by a file, and neither cleared by a reset nor handed to the operating system as RAM.
inline constexpr AddressRange DeviceMemory{0x1'0000'0000, 64 * MiB};
// Its last megabytes hold what the window manager tells scripts of the screen, which
// tests/vm/harness/screen_report.py reads from the file.
inline constexpr AddressRange ScreenReportMemory{DeviceMemory.base + 60 * MiB, 4 * MiB};

inline constexpr uint64_t PciExpressBase = 0xB0000000;
inline constexpr uint16_t PowerManagementBase = 0x600;
inline constexpr uint32_t SoftOffSleepType = 0;
inline constexpr uint16_t ClockPort = 0x70;
inline constexpr uint16_t LogPort = 0xE9;

}  // namespace qyx::board::emulator
