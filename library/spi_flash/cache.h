// The flash window is cached, so a change of the flash shows only after a flush.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qyx {

// Needs no constructor.
void SpiFlushCacheRange(uint64_t address, size_t length);

}  // namespace qyx
