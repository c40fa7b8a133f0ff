#include "platform/runtime/bytes.h"

#include <algorithm>

namespace qyx {

EFI_STATUS WriteBytesAt(MutableByteSpan bytes, uint64_t offset, ByteSpan source) {
  if (!FitsIn(offset, source.size(), bytes.size()))
    return EFI_INVALID_PARAMETER;
  if (!source.empty())
    memmove(bytes.data() + offset, source.data(), source.size());
  return EFI_SUCCESS;
}

bool Equal(ByteSpan left, ByteSpan right) {
  return std::equal(left.begin(), left.end(), right.begin(), right.end());
}

uint8_t Sum8(ByteSpan bytes) {
  uint8_t sum = 0;
  for (uint8_t byte : bytes)
    sum += byte;
  return sum;
}

Result<ByteSpan> ByteReader::ReadBytes(uint64_t size) {
  const ByteSpan bytes = TRY(Slice(bytes_, offset_, size));
  offset_ += size;
  return bytes;
}

EFI_STATUS ByteReader::Seek(uint64_t offset) {
  if (offset > bytes_.size())
    return EFI_INVALID_PARAMETER;
  offset_ = offset;
  return EFI_SUCCESS;
}

Result<AsciiView> ByteReader::ReadAsciiString() {
  const AsciiView text = ViewOf(reinterpret_cast<const char*>(Rest().data()), Remaining());
  TRY(Skip(text.size() + 1));
  return text;
}

Result<String> ByteReader::ReadString() {
  size_t length = 0;
  while (TRY(ReadAt<char16_t>(Rest(), length * sizeof(char16_t))) != 0)
    ++length;
  String text;
  TRY(text.Resize(length));
  memcpy(text.data(), Rest().data(), text.SizeInBytes());
  offset_ += text.SizeInBytes();
  return text;
}

ByteWriter& ByteWriter::WriteBytes(ByteSpan bytes) {
  if (Succeeded(status_))
    status_ = bytes_.AppendAll(bytes);
  return *this;
}

ByteWriter& ByteWriter::WriteZeros(size_t count) {
  if (Succeeded(status_))
    status_ =
        FitsIn(Offset(), count, SIZE_MAX) ? bytes_.Resize(Offset() + count) : EFI_OUT_OF_RESOURCES;
  return *this;
}

Result<Bytes> ByteWriter::Finish() {
  TRY(status_);
  return std::move(bytes_);
}

}  // namespace qyx
