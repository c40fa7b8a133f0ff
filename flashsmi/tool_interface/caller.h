// The saved registers of the processor that made the current call.
#pragma once

#include <array>

#include "include/tool_smi.h"
#include "platform/runtime/smm.h"

namespace qyx::tool_interface {

// A 32-bit register, or a part of one.
struct CpuRegister {
  EFI_SMM_SAVE_STATE_REGISTER name;
  BitField bits{0, 32};
};

inline constexpr CpuRegister Eax{EFI_SMM_SAVE_STATE_REGISTER_RAX};
inline constexpr CpuRegister Ebx{EFI_SMM_SAVE_STATE_REGISTER_RBX};
inline constexpr CpuRegister Ecx{EFI_SMM_SAVE_STATE_REGISTER_RCX};
inline constexpr CpuRegister Edx{EFI_SMM_SAVE_STATE_REGISTER_RDX};
inline constexpr CpuRegister Esi{EFI_SMM_SAVE_STATE_REGISTER_RSI};
inline constexpr CpuRegister Edi{EFI_SMM_SAVE_STATE_REGISTER_RDI};
inline constexpr CpuRegister Ax{Eax.name, {0, 16}};
inline constexpr CpuRegister Al{Eax.name, {0, 8}};
inline constexpr CpuRegister Ah{Eax.name, {8, 8}};
inline constexpr CpuRegister Cx{Ecx.name, {0, 16}};
inline constexpr CpuRegister Cl{Ecx.name, {0, 8}};
inline constexpr CpuRegister Ch{Ecx.name, {8, 8}};

// Each access to the save state is a call into the SMM CPU service, which costs more than most
// commands. So while a call is served, the parameter registers are read at most once and written
// once, when the call ends. The save state lies in SMRAM, so unlike a record a register cannot
// change behind our back.
class Caller {
 public:
  EFI_STATUS Start();

  // Looks for the first processor whose EBX holds the signature or `token`, and serves it until
  // `Answer`. The SMI may be handled on another processor than the one that raised it. Its EAX is
  // read at once: every call needs it, for the command or for the status.
  bool Find(uint32_t token);
  // Writes back the registers that the call changed.
  void Answer();

  // Out of line, because a handler gets and sets a few registers at many places, and each copy
  // of the inline forms below would cost more than the call.
  uint32_t Get(const CpuRegister& part);
  void Set(const CpuRegister& part, uint64_t value);
  // AH keeps its bits, so a later status replaces only AL.
  void SetToolStatus(ToolStatus status);

  // The same inline, for the few places that every call, or the cheapest command, passes through:
  // finding what is already at hand costs less there than the call.
  [[gnu::always_inline]] uint32_t InlineGet(const CpuRegister& part) {
    const uint32_t index = part.name - Eax.name;
    if (index < values_.size() && (read_ >> index & 1) != 0)
      return part.bits.Get(values_[index]);
    return Fetch(part);
  }

  [[gnu::always_inline]] void InlineSet(const CpuRegister& part, uint64_t value) {
    const uint32_t index = part.name - Eax.name;
    // A whole register replaces what it held, so that need not be read first.
    if (part.bits.width == 32 && isServing_ && index < values_.size()) {
      values_[index] = static_cast<uint32_t>(value);
      read_ |= uint8_t(1u << index);
      changed_ |= uint8_t(1u << index);
      return;
    }
    Store(part, value);
  }

  [[gnu::always_inline]] void InlineSetToolStatus(ToolStatus status) {
    InlineSet(Eax, Al.bits.With(InlineGet(Eax), 0) | std::to_underlying(status));
  }

  // For other drivers, who learn whether the save state took the value.
  EFI_STATUS Write(EFI_SMM_SAVE_STATE_REGISTER name, uint32_t value);

 private:
  SaveState Registers() const { return {*protocol_, cpu_}; }
  // The bit of a register that is kept; 0 for one that is not, or outside a call.
  uint8_t BitOf(EFI_SMM_SAVE_STATE_REGISTER name) const;
  // A register that is not at hand yet, or a part of one.
  uint32_t Fetch(const CpuRegister& part);
  void Store(const CpuRegister& part, uint64_t value);

  const EFI_SMM_CPU_PROTOCOL* protocol_ = nullptr;
  const EFI_SMM_SYSTEM_TABLE2* smm_ = nullptr;  // For the number of processors.
  size_t cpu_ = 0;
  bool isServing_ = false;
  // RAX, RBX, RCX, RDX, and after two that tools do not use, RSI and RDI.
  std::array<uint32_t, 8> values_{};
  // Bits by the index in `values_`. Both are 0 outside a call.
  uint8_t read_ = 0;
  uint8_t changed_ = 0;
};

}  // namespace qyx::tool_interface
