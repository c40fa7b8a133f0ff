// The hand-off blocks, one for each area, in which the early boot phase describes the flash.
#pragma once

#include "platform/uefi/base.h"

namespace qyx {

// The data of such a block, as far as they are read.
struct FlashMapHob {
  static constexpr EFI_GUID Guid = "b091e7d2-05a0-4198-94f0-74b7b8c55459"_guid;

  uint8_t reserved1[3];
  uint8_t type;
  uint8_t reserved2[28];
  uint32_t address;
  uint32_t reserved3;
  uint32_t size;
};
static_assert(offsetof(FlashMapHob, address) == 32 && offsetof(FlashMapHob, size) == 40);

}  // namespace qyx
