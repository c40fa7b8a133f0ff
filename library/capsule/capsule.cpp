#include "library/capsule/capsule.h"

namespace qyx {

Result<Capsule> Capsule::Parse(ByteSpan bytes) {
  const auto header = TRY(ReadAt<EFI_CAPSULE_HEADER>(bytes));
  if (header.HeaderSize < sizeof header || header.HeaderSize > header.CapsuleImageSize)
    return EFI_INVALID_PARAMETER;
  return Capsule{header, TRY(Slice(bytes, 0, header.CapsuleImageSize))};
}

}  // namespace qyx
