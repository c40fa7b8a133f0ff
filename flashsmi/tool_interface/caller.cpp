#include "flashsmi/tool_interface/caller.h"

#include <bit>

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
      isServing_ = true;
      changed_ = 0;
      read_ = BitOf(Ebx.name);
      values_[Ebx.name - Eax.name] = *ebx;
      return true;
    }
  }
  return false;
}

void Caller::Answer() {
  isServing_ = false;
  for (; changed_ != 0; changed_ &= changed_ - 1) {
    const unsigned index = std::countr_zero(changed_);
    // A save state that refuses the write could not take the news of that either.
    (void)Registers().Write(EFI_SMM_SAVE_STATE_REGISTER(Eax.name + index), values_[index]);
  }
}

uint8_t Caller::BitOf(EFI_SMM_SAVE_STATE_REGISTER name) const {
  const uint32_t index = name - Eax.name;
  return isServing_ && index < values_.size() ? uint8_t(1u << index) : 0;
}

uint32_t Caller::Get(const CpuRegister& part) {
  const uint8_t bit = BitOf(part.name);
  if (bit == 0)
    return part.bits.Get(Registers().Read(part.name).ValueOr(0));
  uint32_t& value = values_[std::countr_zero(bit)];
  if ((read_ & bit) == 0) {
    value = Registers().Read(part.name).ValueOr(0);
    read_ |= bit;
  }
  return part.bits.Get(value);
}

void Caller::Set(const CpuRegister& part, uint64_t value) {
  const uint32_t whole = part.bits.With(part.bits.width < 32 ? Get({part.name}) : 0u, value);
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

void Caller::SetToolStatus(ToolStatus status) {
  Set(Eax, Al.bits.With(Get(Eax), 0) | std::to_underlying(status));
}

}  // namespace qyx::tool_interface
