// The device half of the backend in shipped images: the one object that board images replace.
#include <cstring>

#include "platform/hardware/backend.h"
#include "platform/hardware/instructions.h"

namespace qyx::backend {

uint32_t ReadPort(uint16_t port, size_t width) { return instructions::In(port, width); }

void WritePort(uint16_t port, size_t width, uint32_t value) {
  instructions::Out(port, width, value);
}

uint64_t ReadMmio(uint64_t address, size_t width) { return instructions::Load(address, width); }

void WriteMmio(uint64_t address, size_t width, uint64_t value) {
  instructions::Store(address, width, value);
}

void CopyFromMmio(void* destination, uint64_t address, size_t size) {
  memcpy(destination, PointerTo(address), size);
}

uint64_t ReadMsr(uint32_t index) { return instructions::Rdmsr(index); }
void WriteMsr(uint32_t index, uint64_t value) { instructions::Wrmsr(index, value); }

}  // namespace qyx::backend
