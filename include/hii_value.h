// The value of a question or an option, as the form browser and the display engines exchange it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/uefi/ifr.h"

namespace qyx {

// A copy shares the buffer of the original: the record itself owns nothing.
struct HiiValue {
  uint8_t type;        // EFI_IFR_TYPE_*
  uint8_t* buffer;     // strings, passwords, ordered lists and buffers; otherwise null
  uint16_t bufferLen;  // in bytes
  EFI_IFR_TYPE_VALUE value;
};
static_assert(sizeof(HiiValue) == 40);
static_assert(offsetof(HiiValue, buffer) == 8 && offsetof(HiiValue, value) == 18);

}  // namespace qyx
