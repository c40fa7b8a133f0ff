// RuntimePointerLibrary: has a runtime driver's pointers converted at SetVirtualAddressMap.
#pragma once

#include <concepts>

#include "platform/runtime/guard.h"

namespace qyx {

EFI_STATUS RuntimePointerLibConstructor();

// EFI_ABORTED unless the image is a runtime driver and `RuntimePointerProtocol` is installed.
EFI_STATUS RegisterRuntimePointer(void** pointer);
EFI_STATUS UnregisterRuntimePointer(void** pointer);

// A pointer or address that is registered for as long as it lives. Other images than runtime
// drivers have nothing to convert, so a refusal is no failure.
template <typename T>
  requires(std::is_pointer_v<T> || std::same_as<T, uint64_t>)
class RuntimePointer : Pinned {
 public:
  ~RuntimePointer() {
    if (registered_)
      (void)UnregisterRuntimePointer(Slot());
  }

  void Register() { registered_ = Succeeded(RegisterRuntimePointer(Slot())); }

  T value{};

 private:
  void** Slot() { return reinterpret_cast<void**>(&value); }

  bool registered_ = false;
};

}  // namespace qyx
