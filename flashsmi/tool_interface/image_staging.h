// A signed image on its way into the staging area, copied or, if it would not fit, compressed.
#pragma once

#include "include/secure_flash.h"
#include "platform/runtime/bytes.h"

namespace qyx::tool_interface {

// Whether these first bytes of a file are those of a PE/COFF image that has a certificate.
bool StartsSignedImage(ByteSpan start);

// The area and the size are fixed at the start, whatever the tool or the variable says later.
class ImageStaging {
 public:
  ImageStaging(MutableByteSpan area, uint32_t imageSize) : area_(area), imageSize_(imageSize) {}

  uint32_t Remaining() const { return imageSize_ - received_; }

  // After a failure the transfer is of no more use.
  EFI_STATUS Append(ByteSpan chunk);

  // Once nothing remains: the description of what the area holds.
  Result<SecureFlashInfo> Finish();

 private:
  bool IsCompressed() const { return imageSize_ > area_.size(); }
  EFI_STATUS AppendPiece(ByteSpan piece);

  MutableByteSpan area_;
  uint32_t imageSize_;
  uint32_t received_ = 0;
  StagedImageHeader compressed_{.storedSize = sizeof(StagedImageHeader)};
};

}  // namespace qyx::tool_interface
