// The real port, memory and MSR instructions, for the backends that run on a processor of their
// own.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/runtime/bits.h"

namespace qyx::instructions {

inline uint32_t In(uint16_t port, size_t width) {
  uint32_t value = 0;
  if (width == 1)
    asm volatile("inb %w1, %b0" : "+a"(value) : "d"(port) : "memory");
  else if (width == 2)
    asm volatile("inw %w1, %w0" : "+a"(value) : "d"(port) : "memory");
  else
    asm volatile("inl %w1, %0" : "+a"(value) : "d"(port) : "memory");
  return value;
}

inline void Out(uint16_t port, size_t width, uint32_t value) {
  if (width == 1)
    asm volatile("outb %b0, %w1" : : "a"(value), "d"(port) : "memory");
  else if (width == 2)
    asm volatile("outw %w0, %w1" : : "a"(value), "d"(port) : "memory");
  else
    asm volatile("outl %0, %w1" : : "a"(value), "d"(port) : "memory");
}

// Keeps the compiler from moving accesses to DMA memory across a register access.
inline void CompilerBarrier() { asm volatile("" : : : "memory"); }

inline uint64_t Load(uint64_t address, size_t width) {
  CompilerBarrier();
  const uint64_t value = width == 1   ? *PointerTo<volatile uint8_t>(address)
                         : width == 2 ? *PointerTo<volatile uint16_t>(address)
                         : width == 4 ? *PointerTo<volatile uint32_t>(address)
                                      : *PointerTo<volatile uint64_t>(address);
  CompilerBarrier();
  return value;
}

inline void Store(uint64_t address, size_t width, uint64_t value) {
  CompilerBarrier();
  if (width == 1)
    *PointerTo<volatile uint8_t>(address) = static_cast<uint8_t>(value);
  else if (width == 2)
    *PointerTo<volatile uint16_t>(address) = static_cast<uint16_t>(value);
  else if (width == 4)
    *PointerTo<volatile uint32_t>(address) = static_cast<uint32_t>(value);
  else
    *PointerTo<volatile uint64_t>(address) = value;
  CompilerBarrier();
}

inline uint64_t Rdmsr(uint32_t index) {
  uint32_t low;
  uint32_t high;
  asm volatile("rdmsr" : "=a"(low), "=d"(high) : "c"(index));
  return uint64_t{high} << 32 | low;
}

inline void Wrmsr(uint32_t index, uint64_t value) {
  asm volatile("wrmsr"
               :
               : "c"(index), "a"(static_cast<uint32_t>(value)),
                 "d"(static_cast<uint32_t>(value >> 32))
               : "memory");
}

}  // namespace qyx::instructions
