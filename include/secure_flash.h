// How a signed firmware image waits in reserved memory for the secure update that follows.
#pragma once

#include "include/variables.h"

namespace qyx {

// The value of `SecureFlashInfoVariable`. The platform creates it with the capacity and the address
// of the staging area, and `ToolInterfaceSmm` completes it.
struct SecureFlashInfo {
  uint32_t size;  // The capacity at first; the bytes stored once an image is staged.
  uint64_t address;
  uint8_t ready;
  uint8_t compressed;
} PACKED;
static_assert(sizeof(SecureFlashInfo) == 14);

// A compressed image is this header and then its pieces, each a header and its compressed bytes.
struct StagedImageHeader {
  uint32_t pieceCount;
  uint32_t sourceSize;
  uint32_t storedSize;  // With this header.
};
static_assert(sizeof(StagedImageHeader) == 12);

struct StagedPieceHeader {
  static constexpr uint32_t MaxSourceSize = 0x10000;

  uint32_t sourceSize;
  uint32_t compressedSize;
};
static_assert(sizeof(StagedPieceHeader) == 8);

// The byte in the SMM lock box named `SecureFlashVariableGuid`, by which a secure update steers the
// tool's finish command.
enum class SecureFlashRequest : uint8_t {
  None = 0,
  DeferAction = 1,  // The command stores its `CompletionAction` in the box instead of taking it.
  KeepVariables = 2,
};

// In the SMM database.
struct ImageCompressProtocol {
  static constexpr EFI_GUID Guid = "0e1c2f09-a27d-47e8-b4a0-15b22959faa0"_guid;

  // With EFI_BUFFER_TOO_SMALL, `destinationSize` becomes the size needed.
  EFI_STATUS(EFIAPI* Compress)(const void* source, uint32_t sourceSize, void* destination,
                               uint32_t* destinationSize);
};

}  // namespace qyx
