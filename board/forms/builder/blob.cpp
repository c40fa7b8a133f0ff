#include "board/forms/builder/blob.h"

#include <algorithm>

namespace qyx::forms {

void Blob::AppendBeforeEnd(const Blob& inner, size_t endSize) {
  const size_t oldSize = size();
  if (oldSize < endSize)
    Spoil(EFI_INVALID_PARAMETER);
  Append(inner);
  if (Succeeded(status_))
    std::rotate(bytes_.begin() + oldSize - endSize, bytes_.begin() + oldSize, bytes_.end());
}

void Blob::Spoil(EFI_STATUS status) {
  if (Succeeded(status_))
    status_ = status;
}

Result<ByteSpan> Blob::View() const {
  TRY(status_);
  return ByteSpan{bytes_};
}

Blob Framed(uint8_t opCode, const Blob& fields, size_t maxLength) {
  const size_t length = Blob::LengthOffset + 1 + fields.size();
  Blob framed = Blob::Of(opCode, static_cast<uint8_t>(length), fields);
  if (length > maxLength)
    framed.Spoil(EFI_BAD_BUFFER_SIZE);
  return framed;
}

}  // namespace qyx::forms
