// CMOS bytes. Outside SMM interrupts are held off, so that no handler changes the index meanwhile.
#pragma once

#include "include/pc_ports.h"

namespace qyx {

uint8_t CmosRead8(const CmosBank& bank, uint8_t index);
void CmosWrite8(const CmosBank& bank, uint8_t index, uint8_t value);

// These leave the NMI mask, which shares the standard bank's index port, as it is.
uint8_t CmosReadStandard(uint8_t index);
void CmosWriteStandard(uint8_t index, uint8_t value);

}  // namespace qyx
