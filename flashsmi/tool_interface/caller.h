// The saved registers of the processor that made the current call.
#pragma once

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

// The save state lies in SMRAM, so unlike a record a register cannot change between two reads.
class Caller {
 public:
  EFI_STATUS Start();

  // Looks for the first processor whose EBX holds the signature or `token`. The SMI may be handled
  // on another processor than the one that raised it.
  bool Find(uint32_t token);

  SaveState Registers() const { return {*protocol_, cpu_}; }
  uint32_t Get(const CpuRegister& part) const;
  void Set(const CpuRegister& part, uint64_t value) const;

  // AH keeps its bits, so a later status replaces only AL.
  void SetToolStatus(ToolStatus status) const;

 private:
  const EFI_SMM_CPU_PROTOCOL* protocol_ = nullptr;
  size_t cpu_ = 0;
};

}  // namespace qyx::tool_interface
