// The processor: identification, MSRs, random numbers, interrupts, caches and software SMIs.
#pragma once

#include "platform/hardware/backend.h"
#include "platform/runtime/bits.h"
#include "platform/runtime/guard.h"
#include "platform/runtime/result.h"

namespace qyx {

using backend::FlushCacheLine;
using backend::Halt;
using backend::RaiseSoftwareSmi;
using backend::ReadFlags;
using backend::ReadMsr;
using backend::ReadTsc;
using backend::WriteBackAndInvalidateCaches;
using backend::WriteMsr;

inline constexpr uint16_t SoftwareSmiPort = 0xB2;
inline constexpr uint64_t InterruptFlag = Bit(9);

inline CpuidResult Cpuid(uint32_t leaf, uint32_t subleaf = 0) {
  return backend::Cpuid(leaf, subleaf);
}

// EFI_UNSUPPORTED without RDRAND, EFI_NOT_READY when it stays empty.
inline Result<uint64_t> ReadRandomNumber() {
  constexpr uint32_t HasRdrand = Bit(30);
  constexpr int Attempts = 10;
  if ((Cpuid(1).ecx & HasRdrand) == 0)
    return EFI_UNSUPPORTED;
  for (int attempt = 0; attempt < Attempts; ++attempt) {
    if (uint64_t value; backend::ReadRandom(value))
      return value;
  }
  return EFI_NOT_READY;
}

class [[nodiscard]] InterruptsDisabled : Pinned {
 public:
  InterruptsDisabled() { backend::DisableInterrupts(); }
  ~InterruptsDisabled() {
    if (wereEnabled_)
      backend::EnableInterrupts();
  }

 private:
  bool wereEnabled_ = (ReadFlags() & InterruptFlag) != 0;
};

}  // namespace qyx
