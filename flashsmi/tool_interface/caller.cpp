#include "flashsmi/tool_interface/caller.h"

#include "platform/runtime/protocol.h"

namespace qyx::tool_interface {

EFI_STATUS Caller::Start() {
  protocol_ = TRY(LocateProtocol<EFI_SMM_CPU_PROTOCOL>());
  return EFI_SUCCESS;
}

bool Caller::Find(uint32_t token) {
  for (size_t cpu = 0; cpu < SmmServices().NumberOfCpus; ++cpu) {
    const auto ebx = SaveState{*protocol_, cpu}.Read(Ebx.name);
    if (ebx && (*ebx == ToolSignature || *ebx == token)) {
      cpu_ = cpu;
      return true;
    }
  }
  return false;
}

uint32_t Caller::Get(const CpuRegister& part) const {
  return part.bits.Get(Registers().Read(part.name).ValueOr(0));
}

void Caller::Set(const CpuRegister& part, uint64_t value) const {
  const uint32_t rest = part.bits.width < 32 ? Get({part.name}) : 0;
  // A save state that refuses the write could not take the news of that either.
  (void)Registers().Write(part.name, part.bits.With(rest, value));
}

void Caller::SetToolStatus(ToolStatus status) const {
  Set(Eax, Al.bits.With(Get(Eax), 0) | std::to_underlying(status));
}

}  // namespace qyx::tool_interface
