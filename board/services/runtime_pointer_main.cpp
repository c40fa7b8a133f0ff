// RuntimePointerDxe: converts the pointers that runtime drivers register, at SetVirtualAddressMap.
#include <algorithm>
#include <array>

#include "include/runtime_pointer.h"
#include "platform/runtime/protocol.h"
#include "platform/runtime/thunk.h"

namespace qyx::board {
namespace {

// All that the conversion needs. It lies in runtime memory, because the image's state is gone by
// the time it runs.
struct Registrations {
  EFI_RUNTIME_SERVICES* runtime;
  std::array<void**, 128> pointers;  // Null where free.
};

void EFIAPI ConvertAll(EFI_EVENT, void* context) {
  const auto& registrations = *static_cast<Registrations*>(context);
  for (void** pointer : registrations.pointers) {
    if (pointer != nullptr && *pointer != nullptr)
      (void)registrations.runtime->ConvertPointer(0, pointer);
  }
}

class RuntimePointers : public RuntimePointerProtocol {
 public:
  RuntimePointers()
      : RuntimePointerProtocol{.NotUsed = {},
                               .Register = StateThunk<&RuntimePointers::Register>,
                               .Unregister = StateThunk<&RuntimePointers::Unregister>} {}

  EFI_STATUS Start() {
    void* block = nullptr;
    TRY(BootServices().AllocatePool(EfiRuntimeServicesData, sizeof(Registrations), &block));
    registrations_ = std::construct_at(static_cast<Registrations*>(block));
    registrations_->runtime = &RuntimeServices();

    EFI_EVENT event = nullptr;
    TRY(BootServices().CreateEvent(EVT_SIGNAL_VIRTUAL_ADDRESS_CHANGE, TPL_NOTIFY, ConvertAll,
                                   registrations_, &event));
    return InstallProtocol<RuntimePointerProtocol>(*this);
  }

 private:
  EFI_STATUS Register(void** pointer) {
    if (pointer == nullptr)
      return EFI_INVALID_PARAMETER;
    // A pointer must not be converted twice.
    if (Replace(pointer, pointer) || Replace(nullptr, pointer))
      return EFI_SUCCESS;
    return EFI_OUT_OF_RESOURCES;
  }

  EFI_STATUS Unregister(void** pointer) {
    return pointer != nullptr && Replace(pointer, nullptr) ? EFI_SUCCESS : EFI_NOT_FOUND;
  }

  bool Replace(void** old, void** replacement) {
    const auto place = std::ranges::find(registrations_->pointers, old);
    if (place == registrations_->pointers.end())
      return false;
    *place = replacement;
    return true;
  }

  Registrations* registrations_ = nullptr;
};

}  // namespace
}  // namespace qyx::board

EFI_STATUS qyx::ImageMain() { return StartOnce<board::RuntimePointers>(); }
