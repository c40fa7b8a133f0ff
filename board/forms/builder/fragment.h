// The bytes that form sets and layout packages are put together from.
#pragma once

#include <concepts>
#include <initializer_list>
#include <iterator>

#include "platform/runtime/bytes.h"

namespace qyx::forms {

// Can be copied and joined without a test at every step: a failure sticks to whatever is made from
// the fragment, and View reports it.
class Fragment {
 public:
  // In both formats the second byte of an opcode is its length.
  static constexpr size_t LengthOffset = 1;

  Fragment() = default;
  Fragment(Fragment&&) = default;
  Fragment(const Fragment& other) { Append(other); }
  Fragment& operator=(Fragment&&) = default;
  Fragment& operator=(const Fragment& other) { return *this = Fragment{other}; }

  template <typename... Fields>
  static Fragment Of(const Fields&... fields) {
    Fragment fragment;
    (fragment.Append(fields), ...);
    return fragment;
  }

  // Takes a number or record, or the content of a fragment, text, span or list.
  template <typename Field>
  void Append(const Field& field) {
    if constexpr (std::derived_from<Field, Fragment>)
      Spoil(field.status_);
    if constexpr (requires { std::data(field); })
      Spoil(
          bytes_.AppendAll(BytesAt(std::data(field), std::size(field) * sizeof *std::data(field))));
    else
      Spoil(bytes_.AppendAll(BytesOf(field)));
  }

  // Inserts in front of the last `endSize` bytes.
  void AppendBeforeEnd(const Fragment& inner, size_t endSize);

  // Remembers the status if it is the first failure.
  void Spoil(EFI_STATUS status);

  EFI_STATUS Status() const { return status_; }
  Result<ByteSpan> View() const;

  size_t size() const { return bytes_.size(); }
  const uint8_t* data() const { return bytes_.data(); }
  const uint8_t* begin() const { return bytes_.begin(); }
  const uint8_t* end() const { return bytes_.end(); }
  uint8_t& operator[](size_t index) { return bytes_[index]; }

 private:
  Bytes bytes_;
  EFI_STATUS status_ = EFI_SUCCESS;
};

// An opcode byte, the length, and the fields. More than `maxLength` bytes spoil the fragment.
Fragment Framed(uint8_t opCode, const Fragment& fields, size_t maxLength);

}  // namespace qyx::forms
