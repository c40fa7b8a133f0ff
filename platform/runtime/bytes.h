// Bounds-checked access to bytes that come from outside, and building of byte records.
// Whatever does not fit gives EFI_INVALID_PARAMETER. Nothing needs to be aligned.
#pragma once

#include <cstring>
#include <span>
#include <type_traits>

#include "platform/runtime/bits.h"
#include "platform/runtime/string.h"
#include "platform/runtime/vector.h"

namespace qyx {

using Bytes = Vector<uint8_t>;
using ByteSpan = std::span<const uint8_t>;
using MutableByteSpan = std::span<uint8_t>;

template <typename T>
concept PlainData = std::is_trivially_copyable_v<T>;

inline ByteSpan BytesAt(const void* start, size_t size) {
  return {static_cast<const uint8_t*>(start), size};
}

inline MutableByteSpan MutableBytesAt(void* start, size_t size) {
  return {static_cast<uint8_t*>(start), size};
}

// The bytes of a number or record itself. For what a span, view or vector holds, see ContentOf.
template <PlainData T>
  requires(
      !requires(T view) { view.remove_prefix(0); } && !requires(T span) { span.subspan(0); })
ByteSpan BytesOf(const T& value) {
  return BytesAt(&value, sizeof value);
}

template <PlainData T>
MutableByteSpan MutableBytesOf(T& value) {
  return MutableBytesAt(&value, BytesOf(value).size());
}

// The bytes of the elements; of text, without its terminator.
ByteSpan ContentOf(const auto& range) {
  return BytesAt(range.data(), range.size() * sizeof *range.data());
}

inline Result<ByteSpan> Slice(ByteSpan bytes, uint64_t offset, uint64_t size) {
  if (!FitsIn(offset, size, bytes.size()))
    return EFI_INVALID_PARAMETER;
  return bytes.subspan(offset, size);
}

template <PlainData T>
Result<T> ReadAt(ByteSpan bytes, uint64_t offset = 0) {
  T value;
  const ByteSpan source = TRY(Slice(bytes, offset, sizeof value));
  __builtin_memcpy(static_cast<void*>(&value), source.data(), sizeof value);
  return value;
}

EFI_STATUS WriteBytesAt(MutableByteSpan bytes, uint64_t offset, ByteSpan source);

template <PlainData T>
EFI_STATUS WriteAt(MutableByteSpan bytes, uint64_t offset, T value) {
  return WriteBytesAt(bytes, offset, BytesOf(value));
}

bool Equal(ByteSpan left, ByteSpan right);

// The sum of all bytes, modulo 256.
uint8_t Sum8(ByteSpan bytes);

// A read that fails does not move the position.
class ByteReader {
 public:
  explicit ByteReader(ByteSpan bytes) : bytes_(bytes) {}

  size_t Offset() const { return offset_; }
  size_t Remaining() const { return bytes_.size() - offset_; }
  bool AtEnd() const { return Remaining() == 0; }
  ByteSpan Rest() const { return bytes_.subspan(offset_); }

  template <PlainData T>
  Result<T> Peek() const {
    return ReadAt<T>(bytes_, offset_);
  }

  template <PlainData T>
  Result<T> Read() {
    return ReadAt<T>(TRY(ReadBytes(sizeof(T))));
  }

  Result<ByteSpan> ReadBytes(uint64_t size);
  EFI_STATUS Skip(uint64_t size) { return ReadBytes(size).Status(); }
  EFI_STATUS Seek(uint64_t offset);

  // Terminated text. The position moves behind the terminator.
  Result<AsciiView> ReadAsciiString();
  Result<String> ReadString();

 private:
  ByteSpan bytes_;
  size_t offset_ = 0;
};

// Appends without a test at every step: the first failure sticks, and Finish reports it.
class ByteWriter {
 public:
  size_t Offset() const { return bytes_.size(); }

  // Takes the room for all that will be written, so that growing copies none of it.
  ByteWriter& Reserve(size_t size) {
    if (Succeeded(status_))
      status_ = bytes_.Reserve(size);
    return *this;
  }

  template <PlainData T>
  ByteWriter& Write(T value) {
    return WriteBytes(BytesOf(value));
  }

  ByteWriter& WriteBytes(ByteSpan bytes);
  ByteWriter& WriteZeros(size_t count);

  // The text and a terminator.
  ByteWriter& WriteString(StringView text) { return WriteBytes(ContentOf(text)).Write(u'\0'); }
  ByteWriter& WriteString(AsciiView text) { return WriteBytes(ContentOf(text)).Write('\0'); }

  // Fills in a length or checksum that was not known when its place was written.
  template <PlainData T>
  ByteWriter& Patch(size_t offset, T value) {
    if (Succeeded(status_))
      status_ = WriteAt(bytes_, offset, value);
    return *this;
  }

  Result<Bytes> Finish();

 private:
  Bytes bytes_;
  EFI_STATUS status_ = EFI_SUCCESS;
};

}  // namespace qyx
