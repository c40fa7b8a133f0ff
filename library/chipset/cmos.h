// CMOS bytes. Outside SMM interrupts are held off, so that no handler changes the index meanwhile.
#pragma once

#include "platform/hardware/io.h"

namespace qyx {

struct CmosBank {
  Port8 index;
  Port8 data;
};

inline constexpr CmosBank StandardCmos{Port8{0x70}, Port8{0x71}};
inline constexpr CmosBank ExtendedCmos{Port8{0x72}, Port8{0x73}};

uint8_t CmosRead8(const CmosBank& bank, uint8_t index);
void CmosWrite8(const CmosBank& bank, uint8_t index, uint8_t value);

// These leave the NMI mask, which shares the standard bank's index port, as it is.
uint8_t CmosReadStandard(uint8_t index);
void CmosWriteStandard(uint8_t index, uint8_t value);

}  // namespace qyx
