// Copying and comparing the values of questions and options.
#pragma once

#include <span>

#include "include/hii_value.h"
#include "platform/runtime/vector.h"

namespace qyx::canvas {

// A value that has its own copy of its buffer, if it is of the buffer type.
class OwnedHiiValue {
 public:
  static Result<OwnedHiiValue> CopyOf(const HiiValue& value);

  const HiiValue& Value() const { return value_; }

 private:
  HiiValue value_{};
  Vector<uint8_t> buffer_;
};

Result<Vector<OwnedHiiValue>> CopyValueArray(std::span<const HiiValue> values);

// -1, 0 or 1 as `a` is less than, equal to or greater than `b`. Strings compare by their ids and
// are only equal (0) or not (1); an id of 0 is EFI_INVALID_PARAMETER. EFI_UNSUPPORTED for types
// that cannot be compared.
Result<int> CompareHiiValues(const HiiValue& a, const HiiValue& b);

inline bool AreEqual(const HiiValue& a, const HiiValue& b) {
  return CompareHiiValues(a, b).ValueOr(1) == 0;
}

}  // namespace qyx::canvas
