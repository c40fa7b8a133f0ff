// A value that came from a display engine.
#pragma once

#include <optional>

#include "include/hii_value.h"
#include "platform/runtime/bytes.h"

namespace qyx::browser {

// Owns the buffer of a string or buffer value. That may hold a password, so it is wiped at the end.
class ReceivedValue {
 public:
  ReceivedValue() = default;
  ReceivedValue(ReceivedValue&& other) noexcept : value_(other.Release()) {}
  ReceivedValue& operator=(ReceivedValue&& other) noexcept;
  ~ReceivedValue();

  static ReceivedValue Adopt(const HiiValue& value);
  static Result<ReceivedValue> CopyOf(const HiiValue& value);
  static Result<ReceivedValue> FromBytes(uint8_t type, ByteSpan bytes);
  static Result<ReceivedValue> FromText(StringView text);

  [[nodiscard]] HiiValue Release() { return std::exchange(value_, {}); }

  const HiiValue& operator*() const { return value_; }
  const HiiValue* operator->() const { return &value_; }
  MutableByteSpan Buffer() const { return {value_.buffer, value_.bufferLen}; }

  // The buffer of a string value holds one text for each input field. Nothing unless this one ends
  // inside the buffer; so a text that is there has its terminator behind it.
  std::optional<StringView> Text(size_t field = 0) const;

 private:
  HiiValue value_{};
};

}  // namespace qyx::browser
