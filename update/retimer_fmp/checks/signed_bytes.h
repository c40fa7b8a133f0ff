// Which bytes of a PE image its Authenticode signature covers. Anybody can change the others: the
// checksum, gaps between sections, and the certificate table, which can be made to hold anything.
#pragma once

#include "platform/runtime/bytes.h"

namespace qyx::retimer {

class SignedBytes {
 public:
  // EFI_LOAD_ERROR for what is no PE image.
  static Result<SignedBytes> Of(ByteSpan image);

  // `block` lies in the image, or is empty.
  bool Cover(ByteSpan block) const;

 private:
  EFI_STATUS FindRanges(ByteSpan image);
  EFI_STATUS Add(ByteSpan image, uint64_t start, uint64_t end);

  Vector<AddressRange> ranges_;  // In memory, by rising base.
};

}  // namespace qyx::retimer
