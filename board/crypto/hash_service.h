// HashServiceDxe: SHA-256 of a message in one piece, which is all that the drivers ask for.
#pragma once

#include "platform/uefi/hash.h"

namespace qyx::board {

class HashService : public EFI_HASH2_PROTOCOL {
 public:
  HashService();

  EFI_STATUS Start();

 private:
  EFI_STATUS GetHashSize(const EFI_GUID* algorithm, size_t* size);
  EFI_STATUS Hash(const EFI_GUID* algorithm, const uint8_t* message, size_t size,
                  EFI_HASH2_OUTPUT* hash);
};

}  // namespace qyx::board
