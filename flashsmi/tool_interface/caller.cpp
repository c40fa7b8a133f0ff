#include "flashsmi/tool_interface/caller.h"

#include <bit>
#include <utility>

#include "platform/runtime/protocol.h"

namespace qyx::tool_interface {

EFI_STATUS Caller::Start() {
  protocol_ = TRY(LocateProtocol<EFI_SMM_CPU_PROTOCOL>());
  smm_ = &SmmServices();
  return EFI_SUCCESS;
}

// The save state is reached through the protocol itself, without `SaveState`'s results: each call
// serves a tool call, which makes few other steps.
bool Caller::Find(uint32_t token) {
  const size_t cpus = smm_->NumberOfCpus;
  for (size_t cpu = 0; cpu < cpus; ++cpu) {
    uint32_t ebx = 0;
    if (Failed(protocol_->ReadSaveState(protocol_, sizeof ebx, Ebx.name, cpu, &ebx)))
      continue;
    if (ebx == ToolSignature || ebx == token) {
      cpu_ = cpu;
      isServing_ = true;
      changed_ = 0;
      values_[Ebx.name - Eax.name] = ebx;
      // What cannot be read reads as 0.
      if (Failed(
              protocol_->ReadSaveState(protocol_, sizeof values_[0], Eax.name, cpu, &values_[0])))
        values_[0] = 0;
      read_ = 0b11;  // EAX and EBX.
      return true;
    }
  }
  return false;
}

void Caller::Answer() {
  isServing_ = false;
  read_ = 0;
  for (uint8_t changed = std::exchange(changed_, 0); changed != 0; changed &= changed - 1) {
    const unsigned index = std::countr_zero(changed);
    // A save state that refuses the write could not take the news of that either.
    (void)protocol_->WriteSaveState(protocol_, sizeof values_[index],
                                    EFI_SMM_SAVE_STATE_REGISTER(Eax.name + index), cpu_,
                                    &values_[index]);
  }
}

uint32_t Caller::Get(const CpuRegister& part) { return InlineGet(part); }

void Caller::Set(const CpuRegister& part, uint64_t value) { InlineSet(part, value); }

void Caller::SetToolStatus(ToolStatus status) { InlineSetToolStatus(status); }

uint8_t Caller::BitOf(EFI_SMM_SAVE_STATE_REGISTER name) const {
  const uint32_t index = name - Eax.name;
  return isServing_ && index < values_.size() ? uint8_t(1u << index) : 0;
}

uint32_t Caller::Fetch(const CpuRegister& part) {
  uint32_t value = 0;
  // What cannot be read reads as 0.
  if (Failed(protocol_->ReadSaveState(protocol_, sizeof value, part.name, cpu_, &value)))
    value = 0;
  if (const uint8_t bit = BitOf(part.name)) {
    values_[std::countr_zero(bit)] = value;
    read_ |= bit;
  }
  return part.bits.Get(value);
}

void Caller::Store(const CpuRegister& part, uint64_t value) {
  const uint32_t whole = part.bits.With(part.bits.width < 32 ? InlineGet({part.name}) : 0u, value);
  if (const uint8_t bit = BitOf(part.name)) {
    values_[std::countr_zero(bit)] = whole;
    read_ |= bit;
    changed_ |= bit;
  } else {
    (void)Registers().Write(part.name, whole);
  }
}

EFI_STATUS Caller::Write(EFI_SMM_SAVE_STATE_REGISTER name, uint32_t value) {
  TRY(Registers().Write(name, value));
  if (const uint8_t bit = BitOf(name)) {
    values_[std::countr_zero(bit)] = value;
    read_ |= bit;
    changed_ &= ~bit;
  }
  return EFI_SUCCESS;
}

}  // namespace qyx::tool_interface
