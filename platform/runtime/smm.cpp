#include "platform/runtime/smm.h"

#include <algorithm>

#include "platform/runtime/protocol.h"

namespace qyx {

SoftwareSmi::~SoftwareSmi() {
  if (dispatcher_ != nullptr)
    (void)dispatcher_->UnRegister(dispatcher_, handle_);
}

EFI_STATUS SoftwareSmi::Register(uint8_t command, EFI_SMM_HANDLER_ENTRY_POINT2 handler) {
  VERIFY(dispatcher_ == nullptr);
  auto* dispatcher = TRY(LocateProtocol<EFI_SMM_SW_DISPATCH2_PROTOCOL>());
  EFI_SMM_SW_REGISTER_CONTEXT context{command};
  TRY(dispatcher->Register(dispatcher, handler, &context, &handle_));
  dispatcher_ = dispatcher;
  return EFI_SUCCESS;
}

SmmProtocolNotify::~SmmProtocolNotify() {
  if (registration_ != nullptr)
    (void)SmmServices().SmmRegisterProtocolNotify(&protocol_, nullptr, &registration_);
}

EFI_STATUS SmmProtocolNotify::Register(const EFI_GUID& protocol, EFI_SMM_NOTIFY_FN function) {
  VERIFY(registration_ == nullptr);
  protocol_ = protocol;
  return SmmServices().SmmRegisterProtocolNotify(&protocol_, function, &registration_);
}

Result<SmramMap> SmramMap::Load() {
  const auto* access = TRY(LocateBootProtocol<EFI_SMM_ACCESS2_PROTOCOL>());
  size_t size = 0;
  if (access->GetCapabilities(access, &size, nullptr) != EFI_BUFFER_TOO_SMALL)
    return EFI_DEVICE_ERROR;
  SmramMap map;
  // Room for every byte that the protocol may write, but only whole descriptors count.
  TRY(map.regions_.Resize(DivideRoundingUp(size, sizeof(EFI_SMRAM_DESCRIPTOR))));
  TRY(access->GetCapabilities(access, &size, map.regions_.data()));
  TRY(map.regions_.Resize(size / sizeof(EFI_SMRAM_DESCRIPTOR)));
  return map;
}

// What the processor reaches at CpuStart is SMRAM; the same range at PhysicalStart is not.
bool SmramMap::IsOutside(AddressRange range) const {
  return !range.Wraps() && std::ranges::none_of(regions_, [&](const EFI_SMRAM_DESCRIPTOR& region) {
    return range.Overlaps({region.CpuStart, region.PhysicalSize});
  });
}

}  // namespace qyx
