#include "board/forms/builder/fragment.h"

#include <algorithm>

namespace qyx::forms {

void Fragment::AppendBeforeEnd(const Fragment& inner, size_t endSize) {
  const size_t oldSize = size();
  if (oldSize < endSize)
    Spoil(EFI_INVALID_PARAMETER);
  Append(inner);
  if (Succeeded(status_))
    std::rotate(bytes_.begin() + oldSize - endSize, bytes_.begin() + oldSize, bytes_.end());
}

void Fragment::Spoil(EFI_STATUS status) {
  if (Succeeded(status_))
    status_ = status;
}

Result<ByteSpan> Fragment::View() const {
  TRY(status_);
  return ByteSpan{bytes_};
}

Fragment Framed(uint8_t opCode, const Fragment& fields, size_t maxLength) {
  const size_t length = Fragment::LengthOffset + 1 + fields.size();
  Fragment framed = Fragment::Of(opCode, static_cast<uint8_t>(length), fields);
  if (length > maxLength)
    framed.Spoil(EFI_BAD_BUFFER_SIZE);
  return framed;
}

}  // namespace qyx::forms
