// EFI_SMM_SW_DISPATCH2_PROTOCOL on the emulator's command port.
#pragma once

#include <array>

#include "platform/runtime/guard.h"
#include "platform/uefi/smm.h"

namespace qyx::board {

class SoftwareSmiDispatcher : public EFI_SMM_SW_DISPATCH2_PROTOCOL, Pinned {
 public:
  SoftwareSmiDispatcher();

  EFI_STATUS Start();

 private:
  struct Slot {
    EFI_SMM_HANDLER_ENTRY_POINT2 handler = nullptr;
    EFI_SMM_SW_REGISTER_CONTEXT context{};
  };

  EFI_STATUS Register(EFI_SMM_HANDLER_ENTRY_POINT2 handler, EFI_SMM_SW_REGISTER_CONTEXT* context,
                      EFI_HANDLE* handle);
  EFI_STATUS UnRegister(EFI_HANDLE handle);
  EFI_STATUS OnSmi(EFI_HANDLE, const void*, void*, size_t*);

  Result<size_t> FindFreeValue() const;
  size_t FindCaller(uint8_t value) const;

  // By the value written to the command port. A slot's address is its dispatch handle.
  std::array<Slot, 256> slots_;
  EFI_SMM_CPU_PROTOCOL* cpu_ = nullptr;
};

}  // namespace qyx::board
