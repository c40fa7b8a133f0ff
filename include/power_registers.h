// The PCH's ACPI power-management ports, the reset port and the power management controller's
// registers, as the drivers and the board's models know them.
#pragma once

#include "platform/hardware/io.h"
#include "platform/runtime/bits.h"

namespace qyx {

// A build setting: the ACPI power management ports.
constexpr uint16_t GetAcpiPmBase() { return 0x1800; }
inline constexpr uint16_t AcpiPmPortCount = 0x80;

inline constexpr Port16 Pm1Status{GetAcpiPmBase() + 0x00};  // Writing a one clears a bit.
inline constexpr Port16 Pm1Enable{GetAcpiPmBase() + 0x02};
inline constexpr Port32 Pm1Control{GetAcpiPmBase() + 0x04};
inline constexpr Port32 PmTimer{GetAcpiPmBase() + 0x08};
inline constexpr Port32 SmiEnable{GetAcpiPmBase() + 0x30};
inline constexpr Port32 PmRegister38{GetAcpiPmBase() + 0x38};
// GPE0_EN_127_96.
inline constexpr Port32 GpeEnable{GetAcpiPmBase() + 0x7C};

// Of `Pm1Control`.
inline constexpr uint32_t SciEnable = Bit(0);
inline constexpr BitField SleepType{10, 3};
inline constexpr uint32_t SoftOffSleepType = 7;
inline constexpr uint32_t SleepEnable = Bit(13);

// The PM timer has 24 bits and runs at 3.58 MHz.
inline constexpr uint32_t PmTimerMask = 0xFFFFFF;

inline constexpr Port8 ResetControl{0xCF9};

// A build setting: the memory-mapped registers of the power management controller.
constexpr uint64_t GetPwrmBase() { return 0xFE000000; }

inline constexpr Mmio32 ExtendedTestMode3{GetPwrmBase() + 0x1048};
// Makes the next reset through `ResetControl` a global one, which resets the engine too.
inline constexpr uint32_t ResetIsGlobal = Bit(20);

// The processor's SMM capabilities.
inline constexpr uint32_t SmmCapabilitiesMsr = 0x17D;

}  // namespace qyx
