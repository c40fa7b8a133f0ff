// A capsule whose sizes have been checked against the bytes that are really there.
#pragma once

#include "platform/runtime/bytes.h"
#include "platform/uefi/runtime_services.h"

namespace qyx {

// It does not own its bytes.
class Capsule {
 public:
  // The capsule at the start of `bytes`; EFI_INVALID_PARAMETER if its header lies.
  static Result<Capsule> Parse(ByteSpan bytes);

  const EFI_GUID& Guid() const { return header_.CapsuleGuid; }
  uint32_t Flags() const { return header_.Flags; }

  // With the header.
  ByteSpan Image() const { return image_; }
  ByteSpan Body() const { return image_.subspan(header_.HeaderSize); }

 private:
  Capsule(const EFI_CAPSULE_HEADER& header, ByteSpan image) : header_(header), image_(image) {}

  EFI_CAPSULE_HEADER header_;
  ByteSpan image_;
};

}  // namespace qyx
