// The records of a UEFI 2.8 signature database.
#pragma once

#include "platform/uefi/base.h"

// A header and the signatures follow. Each signature starts with the GUID of its owner.
struct EFI_SIGNATURE_LIST {
  EFI_GUID SignatureType;
  uint32_t SignatureListSize;
  uint32_t SignatureHeaderSize;
  uint32_t SignatureSize;
};
static_assert(sizeof(EFI_SIGNATURE_LIST) == 28);
