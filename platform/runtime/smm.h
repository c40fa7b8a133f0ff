// What SMM drivers have in common: software SMIs, notifications, the caller's registers, SMRAM.
#pragma once

#include <concepts>

#include "platform/runtime/bits.h"
#include "platform/runtime/guard.h"
#include "platform/runtime/thunk.h"
#include "platform/runtime/vector.h"

namespace qyx {

// The registration of a software SMI handler, taken back with its owner.
class SoftwareSmi : Pinned {
 public:
  ~SoftwareSmi();

  // `Method` is an `EFI_STATUS ()` method of an image state: `smi_.Register<&Driver::OnSmi>(0xA0)`.
  template <auto Method>
  EFI_STATUS Register(uint8_t command) {
    return Register(command, Forward<Method>);
  }

  EFI_STATUS Register(uint8_t command, EFI_SMM_HANDLER_ENTRY_POINT2 handler);

 private:
  template <auto Method>
  static EFI_STATUS EFIAPI Forward(EFI_HANDLE, const void*, void*, size_t*) {
    return (ImageState<detail::Owner<Method>>().*Method)();
  }

  EFI_SMM_SW_DISPATCH2_PROTOCOL* dispatcher_ = nullptr;
  EFI_HANDLE handle_ = nullptr;
};

// A notification of later installations in the SMM database, taken back with its owner.
class SmmProtocolNotify : Pinned {
 public:
  ~SmmProtocolNotify();

  // `Method` is a `void ()` method of an image state.
  template <auto Method>
  EFI_STATUS Register(const EFI_GUID& protocol) {
    return Register(protocol, Forward<Method>);
  }

  EFI_STATUS Register(const EFI_GUID& protocol, EFI_SMM_NOTIFY_FN function);

 private:
  template <auto Method>
  static EFI_STATUS EFIAPI Forward(const EFI_GUID*, void*, EFI_HANDLE) {
    (ImageState<detail::Owner<Method>>().*Method)();
    return EFI_SUCCESS;
  }

  EFI_GUID protocol_{};
  void* registration_ = nullptr;
};

// The registers of one processor as the SMI found them.
class SaveState {
 public:
  SaveState(const EFI_SMM_CPU_PROTOCOL& protocol, size_t cpu) : protocol_(&protocol), cpu_(cpu) {}

  template <std::unsigned_integral T = uint32_t>
  Result<T> Read(EFI_SMM_SAVE_STATE_REGISTER name) const {
    T value = 0;
    TRY(protocol_->ReadSaveState(protocol_, sizeof value, name, cpu_, &value));
    return value;
  }

  template <std::unsigned_integral T = uint32_t>
  EFI_STATUS Write(EFI_SMM_SAVE_STATE_REGISTER name, std::type_identity_t<T> value) const {
    return protocol_->WriteSaveState(protocol_, sizeof value, name, cpu_, &value);
  }

 private:
  const EFI_SMM_CPU_PROTOCOL* protocol_;
  size_t cpu_;
};

// Where SMRAM lies, for checking every address that comes from outside SMM.
class SmramMap {
 public:
  // Call it in the entry point: the map comes from a boot-services protocol.
  static Result<SmramMap> Load();

  // False for a range that touches SMRAM or wraps around. An empty range is outside.
  bool IsOutside(AddressRange range) const;

 private:
  Vector<EFI_SMRAM_DESCRIPTOR> regions_;
};

}  // namespace qyx
