// UEFI 2.8 hashing.
#pragma once

#include "platform/uefi/base.h"

// Declares the firmware's hashing protocol, which takes its algorithm as a GUID: Hash digests a
// whole message in one call, while HashInit, HashUpdate and HashFinal, in that order, digest one
// that arrives in pieces.
inline constexpr EFI_GUID EFI_HASH_ALGORITHM_SHA256_GUID =
    "51aa59de-fdf2-4ea3-bc63-875fb7842ee9"_guid;

// Room for the longest digest. A shorter one lies at the start.
struct EFI_HASH2_OUTPUT {
  uint8_t Bytes[64];
};

struct EFI_HASH2_PROTOCOL {
  static constexpr EFI_GUID Guid = "55b1d734-c5e1-49db-9647-b16afb0e305b"_guid;

  // Tells how many leading bytes of EFI_HASH2_OUTPUT are digest: 32 of the 64 for SHA-256.
  EFI_STATUS(EFIAPI* GetHashSize)(const EFI_HASH2_PROTOCOL* This, const EFI_GUID* HashAlgorithm,
                                  size_t* HashSize);
  EFI_STATUS(EFIAPI* Hash)(const EFI_HASH2_PROTOCOL* This, const EFI_GUID* HashAlgorithm,
                           const uint8_t* Message, size_t MessageSize, EFI_HASH2_OUTPUT* Hash);
  EFI_STATUS(EFIAPI* HashInit)(const EFI_HASH2_PROTOCOL* This, const EFI_GUID* HashAlgorithm);
  EFI_STATUS(EFIAPI* HashUpdate)(const EFI_HASH2_PROTOCOL* This, const uint8_t* Message,
                                 size_t MessageSize);
  EFI_STATUS(EFIAPI* HashFinal)(const EFI_HASH2_PROTOCOL* This, EFI_HASH2_OUTPUT* Hash);
};
