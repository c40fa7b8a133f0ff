#include "displayengine/values/hii_values.h"

#include "platform/runtime/bytes.h"

namespace qyx::canvas {
namespace {

ByteSpan BufferOf(const HiiValue& value) {
  return BytesAt(value.buffer, value.buffer != nullptr ? value.bufferLen : 0);
}

bool IsComparable(const HiiValue& value) {
  return value.type < EFI_IFR_TYPE_OTHER || value.type == EFI_IFR_TYPE_BUFFER;
}

bool IsNumber(const HiiValue& value) { return value.type < EFI_IFR_TYPE_STRING; }

int SignOf(auto difference) { return difference < 0 ? -1 : (difference > 0 ? 1 : 0); }

}  // namespace

Result<OwnedHiiValue> OwnedHiiValue::CopyOf(const HiiValue& value) {
  OwnedHiiValue copy;
  copy.value_ = value;
  if (value.type == EFI_IFR_TYPE_BUFFER) {
    copy.buffer_ = TRY(Bytes::From(BufferOf(value)));
    copy.value_.buffer = copy.buffer_.data();
  }
  return copy;
}

Result<Vector<OwnedHiiValue>> CopyValueArray(std::span<const HiiValue> values) {
  Vector<OwnedHiiValue> copies;
  TRY(copies.Reserve(values.size()));
  for (const HiiValue& value : values)
    TRY(copies.Append(TRY(OwnedHiiValue::CopyOf(value))));
  return copies;
}

Result<int> CompareHiiValues(const HiiValue& a, const HiiValue& b) {
  if (IsNumber(a) && IsNumber(b))
    return SignOf(static_cast<int64_t>(a.value.u64 - b.value.u64));
  if (!IsComparable(a) || a.type != b.type)
    return EFI_UNSUPPORTED;

  if (a.type == EFI_IFR_TYPE_STRING) {
    if (a.value.string == 0 || b.value.string == 0)
      return EFI_INVALID_PARAMETER;
    return a.value.string == b.value.string ? 0 : 1;
  }
  if (std::ranges::equal(BufferOf(a), BufferOf(b)))
    return 0;
  return std::ranges::lexicographical_compare(BufferOf(a), BufferOf(b)) ? -1 : 1;
}

}  // namespace qyx::canvas
