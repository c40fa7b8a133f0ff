// Variable stores as they lie in flash.
//
// `VariableStoreRegion` and the store images made from it hold a firmware volume header, one store
// header and the variables. `FactoryCopyRegion` holds stores end to end, with no volume header.
#pragma once

#include "platform/uefi/base.h"

namespace qyx {

// A firmware volume header with a one-entry block map and its terminator.
inline constexpr size_t StoreImageVolumeHeaderSize = 72;

// What follows the signature in both forms of the store header.
struct StoreHeaderFields {
  static constexpr uint8_t Formatted = 0x5A;
  static constexpr uint8_t Healthy = 0xFE;
  static constexpr uint8_t NotWalkable = 1 << 7;  // In `flags`.
  // The long id is the UINT64 this far into the trailer that `backOffset` locates.
  static constexpr size_t LongIdOffset = 6;

  uint32_t size;  // Of the store, with its header.
  uint8_t format;
  uint8_t state;
  uint8_t selection;  // A store is only selected by its id when this is 0.
  uint8_t reserved;
  uint8_t id;  // Used when there is no long id.
  uint8_t flags;
  uint16_t backOffset;  // From the end of the store back to its trailer; 0 for none.
} PACKED;

struct VssStoreHeader {
  static constexpr Signature ExpectedSignature = "$VSS"_signature;

  Signature signature;
  StoreHeaderFields fields;
} PACKED;
static_assert(sizeof(VssStoreHeader) == 16);

inline constexpr EFI_GUID gEfiAuthenticatedVariableGuid =
    "aaf32c78-947b-439a-a180-2e144ec37792"_guid;
inline constexpr EFI_GUID gEfiVariableGuid = "ddcf3616-3275-4164-98b6-fe85707ffe7d"_guid;

struct GuidStoreHeader {
  EFI_GUID signature;  // One of the two above.
  StoreHeaderFields fields;
} PACKED;
static_assert(sizeof(GuidStoreHeader) == 28);

// A state advances by clearing bits, so that it needs no erase.
enum class VariableState : uint8_t {
  Erased = 0xFF,
  Added = 0x3F,
  InDeletion = 0x3E,
  Deleted = 0x3D,
};

// Followed by the name with its terminator, the data and the next header, all without alignment.
struct VariableHeader {
  static constexpr uint16_t ExpectedStartId = 0x55AA;

  uint16_t startId;
  VariableState state;
  uint8_t reserved;
  uint32_t attributes;
  uint8_t authentication[28];  // Monotonic count, time stamp and public-key index.
  uint32_t nameSize;
  uint32_t dataSize;
  EFI_GUID vendorGuid;
} PACKED;
static_assert(sizeof(VariableHeader) == 60);

}  // namespace qyx
