// Making, widening and keeping HII values.
#pragma once

#include <optional>

#include "include/hii_value.h"
#include "platform/runtime/bytes.h"

namespace qyx::browser {

HiiValue MakeNumber(uint8_t type, uint64_t number);
inline HiiValue MakeUint64(uint64_t number) { return MakeNumber(EFI_IFR_TYPE_NUM_SIZE_64, number); }
inline HiiValue MakeBoolean(bool truth) { return MakeNumber(EFI_IFR_TYPE_BOOLEAN, truth); }
inline HiiValue MakeStringId(EFI_STRING_ID id) { return MakeNumber(EFI_IFR_TYPE_STRING, id); }
inline HiiValue MakeUndefined() { return MakeNumber(EFI_IFR_TYPE_UNDEFINED, 0); }

// The bytes that a value of this type takes in a storage; 0 for buffers and for types without data.
size_t StoredWidth(uint8_t type);

uint64_t HiiValueToUint64(const HiiValue& value);
// Clears the bytes of the 64-bit number that the value's type does not use.
void ExtendValueToU64(HiiValue& value);

// The 22 bytes of the union.
MutableByteSpan ValueBytes(HiiValue& value);
ByteSpan ValueBytes(const HiiValue& value);

// A value with its own copy of the buffer, if it is of type buffer. No other type keeps one.
class OwnedValue {
 public:
  OwnedValue() = default;
  // For the types without a buffer.
  OwnedValue(const HiiValue& plain);  // NOLINT(google-explicit-constructor)
  static Result<OwnedValue> CopyOf(const HiiValue& value);
  // The bytes of `first`, then those of `second`.
  static Result<OwnedValue> FromBytes(ByteSpan first, ByteSpan second = {});

  const HiiValue& operator*() const { return value_; }
  const HiiValue* operator->() const { return &value_; }
  ByteSpan Bytes() const { return {bytes_.data(), bytes_.size()}; }

 private:
  HiiValue value_{};
  Vector<uint8_t> bytes_;
};

// The arrays of ordered lists, whose elements are of type EFI_IFR_TYPE_NUM_SIZE_*. An element of
// another type, or one outside the array, reads as 0 and is not written.
uint64_t GetArrayData(ByteSpan array, uint8_t type, size_t index);
void SetArrayData(MutableByteSpan array, uint8_t type, size_t index, uint64_t value);
// The list ends at its first 0.
std::optional<size_t> FindArrayData(ByteSpan array, uint8_t type, uint64_t value);

}  // namespace qyx::browser
