// The processor half of the backend, the same in shipped and board images.
#include "platform/hardware/backend.h"

namespace qyx::backend {

CpuidResult Cpuid(uint32_t leaf, uint32_t subleaf) {
  CpuidResult result;
  asm volatile("cpuid"
               : "=a"(result.eax), "=b"(result.ebx), "=c"(result.ecx), "=d"(result.edx)
               : "a"(leaf), "c"(subleaf));
  return result;
}

uint64_t ReadTsc() { return __builtin_ia32_rdtsc(); }

bool ReadRandom(uint64_t& value) {
  bool valid;
  asm volatile("rdrand %0" : "=r"(value), "=@ccc"(valid));
  return valid;
}

uint64_t ReadFlags() { return __builtin_ia32_readeflags_u64(); }
void DisableInterrupts() { asm volatile("cli" : : : "memory"); }
void EnableInterrupts() { asm volatile("sti" : : : "memory"); }
void FlushCacheLine(uint64_t address) { asm volatile("clflush (%0)" : : "r"(address) : "memory"); }
void WriteBackAndInvalidateCaches() { asm volatile("wbinvd" : : : "memory"); }

void Halt() {
  for (;;)
    asm volatile("cli; hlt");
}

void RaiseSoftwareSmi(uint16_t port, SmiRegisters& registers) {
  constexpr uint16_t StandardPort = 0xB2;
  auto [rax, rbx, rcx, rdx, rsi, rdi] = registers;
  // The jump lets an SMI that arrives an instruction late do so before the registers are read.
  if (port == StandardPort) {
    asm volatile("outb %%al, $0xB2; jmp 1f; 1:"
                 : "+a"(rax), "+b"(rbx), "+c"(rcx), "+d"(rdx), "+S"(rsi), "+D"(rdi)
                 :
                 : "memory");
  } else {
    rdx = port;
    asm volatile("outb %%al, %%dx; jmp 1f; 1:"
                 : "+a"(rax), "+b"(rbx), "+c"(rcx), "+d"(rdx), "+S"(rsi), "+D"(rdi)
                 :
                 : "memory");
  }
  registers = {rax, rbx, rcx, rdx, rsi, rdi};
}

}  // namespace qyx::backend
