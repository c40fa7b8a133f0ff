// The platform's service that converts the registered pointers at SetVirtualAddressMap.
#pragma once

#include "platform/uefi/base.h"

namespace qyx {

struct RuntimePointerProtocol {
  static constexpr EFI_GUID Guid = "1c2e4602-e3ba-4b07-e3b8-3555a51c613a"_guid;

  void* NotUsed[2];
  EFI_STATUS(EFIAPI* Register)(void** pointer);
  EFI_STATUS(EFIAPI* Unregister)(void** pointer);
};
static_assert(sizeof(RuntimePointerProtocol) == 32);

}  // namespace qyx
