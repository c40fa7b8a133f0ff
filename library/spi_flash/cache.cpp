#include "library/spi_flash/cache.h"

#include "platform/hardware/cpu.h"

namespace qyx {

void SpiFlushCacheRange(uint64_t address, size_t length) {
  constexpr uint32_t HasClflush = Bit(19);
  constexpr BitField LineSizeInQwords{8, 8};

  if (length == 0)
    return;
  const CpuidResult features = Cpuid(1);
  const uint64_t lineSize = LineSizeInQwords.Get(features.ebx) * sizeof(uint64_t);
  if ((features.edx & HasClflush) == 0 || lineSize == 0) {
    WriteBackAndInvalidateCaches();
    return;
  }
  for (uint64_t line = AlignDown(address, lineSize); line < address + length; line += lineSize)
    FlushCacheLine(line);
}

}  // namespace qyx
