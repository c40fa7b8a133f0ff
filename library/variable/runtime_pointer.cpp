#include "library/variable/runtime_pointer.h"

#include "include/runtime_pointer.h"
#include "platform/runtime/event.h"
#include "platform/runtime/protocol.h"

namespace qyx {
namespace {

class RuntimePointerLibrary {
 public:
  ~RuntimePointerLibrary() {
    if (service_ != nullptr)
      (void)service_->Unregister(OwnPointer());
  }

  EFI_STATUS Start() {
    if (!IsRuntimeDriver() || LocateService())
      return EFI_SUCCESS;
    return installation_.CreateProtocolNotify(RuntimePointerProtocol::Guid, TPL_CALLBACK,
                                              [this] { RuntimePointerProtocolNotify(); });
  }

  // Null unless the image is a runtime driver.
  RuntimePointerProtocol* Service() const { return service_; }

 private:
  bool LocateService() {
    service_ = FindProtocol<RuntimePointerProtocol>();
    if (service_ != nullptr)
      (void)service_->Register(OwnPointer());
    return service_ != nullptr;
  }

  void RuntimePointerProtocolNotify() {
    if (LocateService())
      installation_.Close();
  }

  void** OwnPointer() { return reinterpret_cast<void**>(&service_); }

  RuntimePointerProtocol* service_ = nullptr;
  Event installation_;
};

}  // namespace

EFI_STATUS RuntimePointerLibConstructor() { return StartOnce<RuntimePointerLibrary>(); }

EFI_STATUS RegisterRuntimePointer(void** pointer) {
  const auto* service = ImageState<RuntimePointerLibrary>().Service();
  return service != nullptr ? service->Register(pointer) : EFI_ABORTED;
}

EFI_STATUS UnregisterRuntimePointer(void** pointer) {
  const auto* service = ImageState<RuntimePointerLibrary>().Service();
  return service != nullptr ? service->Unregister(pointer) : EFI_ABORTED;
}

}  // namespace qyx
