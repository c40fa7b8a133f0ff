// Everything that touches hardware ends here. The linker picks one implementation: the real
// instructions (shipped images), the virtual board's, or the host test bed's.
// Drivers use io.h, pci.h and cpu.h instead.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qyx {

struct CpuidResult {
  uint32_t eax;
  uint32_t ebx;
  uint32_t ecx;
  uint32_t edx;
};

// What the raiser of a software SMI hands to the handler, and gets back.
struct SmiRegisters {
  uint64_t rax = 0;
  uint64_t rbx = 0;
  uint64_t rcx = 0;
  uint64_t rdx = 0;
  uint64_t rsi = 0;
  uint64_t rdi = 0;
};

namespace backend {

// `width` is in bytes: 1, 2 or 4, and for memory also 8.
uint32_t ReadPort(uint16_t port, size_t width);
void WritePort(uint16_t port, size_t width, uint32_t value);
uint64_t ReadMmio(uint64_t address, size_t width);
void WriteMmio(uint64_t address, size_t width, uint64_t value);

// From a device that reads like memory, such as the flash.
void CopyFromMmio(void* destination, uint64_t address, size_t size);

uint64_t ReadMsr(uint32_t index);
void WriteMsr(uint32_t index, uint64_t value);
CpuidResult Cpuid(uint32_t leaf, uint32_t subleaf);
uint64_t ReadTsc();
bool ReadRandom(uint64_t& value);

uint64_t ReadFlags();
void DisableInterrupts();
void EnableInterrupts();
void FlushCacheLine(uint64_t address);
void WriteBackAndInvalidateCaches();

// Stops for good, as after asking the chipset for a reset. Only the host test bed returns.
void Halt();

// Loads the registers and writes AL to the port. Unless it is port 0xB2, DX holds the port.
void RaiseSoftwareSmi(uint16_t port, SmiRegisters& registers);

}  // namespace backend
}  // namespace qyx
