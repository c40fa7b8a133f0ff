// The chipset's top swap, which lets the machine start from the backup of its boot block. In the
// SMM database.
#pragma once

#include "platform/uefi/base.h"

namespace qyx {

struct SwapAddressRangeProtocol {
  static constexpr EFI_GUID Guid = "67c4f112-3385-4e55-9c5b-c05b717c4228"_guid;

  void* unused1;
  EFI_STATUS(EFIAPI* GetSwapState)(SwapAddressRangeProtocol* self, BOOLEAN* swapped);
  EFI_STATUS(EFIAPI* SetSwapState)(SwapAddressRangeProtocol* self, BOOLEAN swapped);
  void* unused4;
  // `lockState` means nothing to callers, who only hand it back to `SetSwapLock`.
  EFI_STATUS(EFIAPI* GetLockState)(SwapAddressRangeProtocol* self, uint8_t* lockState);
  EFI_STATUS(EFIAPI* SetSwapLock)(SwapAddressRangeProtocol* self, uint8_t lockState,
                                  BOOLEAN locked);
};
static_assert(sizeof(SwapAddressRangeProtocol) == 48);

}  // namespace qyx
