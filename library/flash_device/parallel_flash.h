// The command sets of the parts that take their commands as writes to the flash window.
#pragma once

#include "include/flash_device.h"
#include "platform/runtime/bytes.h"

namespace qyx {

// LPC parts, with the JEDEC command set.
uint16_t LpcFlashReadId(const ParallelCommandBlock& part);
EFI_STATUS LpcFlashEraseRange(const ParallelCommandBlock& part, uint64_t address, size_t length);
EFI_STATUS LpcFlashProgram(const ParallelCommandBlock& part, uint64_t address, ByteSpan source,
                           size_t& written);

// Firmware-hub parts, with the Intel command set.
uint16_t FwhFlashReadId(const ParallelCommandBlock& part);
EFI_STATUS FwhFlashEraseRange(uint64_t address, size_t length);
EFI_STATUS FwhFlashProgram(uint64_t address, ByteSpan source, size_t& written,
                           uint64_t statusAddress);

}  // namespace qyx
