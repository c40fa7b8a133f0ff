// Owned, terminated text: UCS-2 (`String`) and ASCII (`AsciiString`).
#pragma once

#include <algorithm>
#include <string_view>

#include "platform/runtime/vector.h"

namespace qyx {

using StringView = std::u16string_view;
using AsciiView = std::string_view;

// An operation that fails leaves the text as it was. Text passed in must not lie in the string.
template <typename Char>
class BasicString {
 public:
  using ViewType = std::basic_string_view<Char>;

  BasicString() = default;

  static Result<BasicString> From(ViewType text) {
    BasicString string;
    TRY(string.Append(text));
    return string;
  }

  // Takes over a terminated pool string that a protocol member handed out. Null is empty.
  static BasicString Adopt(Char* text) {
    BasicString string;
    if (text != nullptr)
      string.characters_ = Vector<Char>::Adopt(text, ViewType{text}.size() + 1);
    return string;
  }

  // Hands the pool block to a protocol's caller. Null if no text, not even "", was ever stored.
  [[nodiscard]] Char* Release() { return characters_.Release(); }

  Result<BasicString> Clone() const { return From(*this); }

  size_t size() const { return characters_.empty() ? 0 : characters_.size() - 1; }
  bool empty() const { return size() == 0; }
  Char* data() { return characters_.data(); }
  const Char* data() const { return characters_.data(); }
  Char* begin() { return data(); }
  const Char* begin() const { return data(); }
  Char* end() { return data() + size(); }
  const Char* end() const { return data() + size(); }
  Char& operator[](size_t index) { return characters_[index]; }
  Char operator[](size_t index) const { return characters_[index]; }

  // Never null.
  const Char* CString() const { return characters_.empty() ? &Terminator : data(); }
  ViewType View() const { return {CString(), size()}; }
  operator ViewType() const { return View(); }

  // With the terminator, as UEFI counts.
  size_t SizeInBytes() const { return (size() + 1) * sizeof(Char); }

  bool operator==(ViewType other) const { return View() == other; }
  bool operator==(const BasicString& other) const { return View() == other.View(); }

  EFI_STATUS Reserve(size_t length) { return characters_.Reserve(WithTerminator(length)); }

  // New characters are NULs.
  EFI_STATUS Resize(size_t length) {
    TRY(characters_.Resize(WithTerminator(length)));
    characters_.back() = Terminator;
    return EFI_SUCCESS;
  }

  EFI_STATUS Assign(ViewType text) {
    *this = TRY(From(text));
    return EFI_SUCCESS;
  }

  EFI_STATUS Insert(size_t index, ViewType text) {
    const size_t oldSize = size();
    VERIFY(index <= oldSize);
    TRY(Resize(oldSize + text.size()));
    std::copy_backward(begin() + index, begin() + oldSize, end());
    std::copy(text.begin(), text.end(), begin() + index);
    return EFI_SUCCESS;
  }

  EFI_STATUS Append(ViewType text) { return Insert(size(), text); }
  EFI_STATUS Append(Char character) { return Append(ViewType{&character, 1}); }

  void Remove(size_t index, size_t count = 1) {
    VERIFY(index <= size());
    characters_.Remove(index, std::min(count, size() - index));
  }

  void Truncate(size_t length) {
    if (length < size())
      Remove(length, size());
  }

  void Clear() { Truncate(0); }

  // Zeroes the whole block. Reserve before storing a secret, or growing leaves a copy behind.
  void Wipe() { characters_.Wipe(); }

 private:
  static constexpr Char Terminator = 0;

  // Does not wrap, so that an absurd length fails to allocate.
  static constexpr size_t WithTerminator(size_t length) { return std::max(length, length + 1); }

  Vector<Char> characters_;  // Empty, or the text and its terminator.
};

template <typename Char>
inline constexpr bool IsRelocatable<BasicString<Char>> = true;

using String = BasicString<char16_t>;
using AsciiString = BasicString<char>;

// Null is empty.
template <typename Char>
constexpr std::basic_string_view<Char> ViewOf(const Char* text) {
  return text != nullptr ? text : std::basic_string_view<Char>{};
}

// The text of a field that has no terminator when it is full.
template <typename Char>
constexpr std::basic_string_view<Char> ViewOf(const Char* text, size_t capacity) {
  return {text, static_cast<size_t>(std::find(text, text + capacity, Char{0}) - text)};
}

Result<String> Widen(AsciiView text);
// Keeps the low byte of each character.
Result<AsciiString> Narrow(StringView text);

constexpr bool IsDigit(char16_t character) { return character >= u'0' && character <= u'9'; }

// Only the ASCII letters change.
template <typename Char>
constexpr Char ToUpper(Char character) {
  return character >= 'a' && character <= 'z' ? static_cast<Char>(character - 0x20) : character;
}

template <typename Char>
constexpr Char ToLower(Char character) {
  return character >= 'A' && character <= 'Z' ? static_cast<Char>(character + 0x20) : character;
}

constexpr std::optional<uint8_t> HexDigitValue(char16_t character) {
  if (IsDigit(character))
    return static_cast<uint8_t>(character - u'0');
  const char16_t letter = ToLower(character);
  if (letter >= u'a' && letter <= u'f')
    return static_cast<uint8_t>(letter - u'a' + 10);
  return std::nullopt;
}

bool EqualsIgnoringCase(StringView left, StringView right);
bool EqualsIgnoringCase(AsciiView left, AsciiView right);

// The number at the start of the text, after blanks (and "0x" for ParseHex), up to the first
// character that is no digit. No digits give 0; a number beyond 64 bits gives UINT64_MAX.
uint64_t ParseDecimal(StringView text);
uint64_t ParseDecimal(AsciiView text);
uint64_t ParseHex(StringView text);
uint64_t ParseHex(AsciiView text);

// The 8-4-4-4-12 form at the start of the text; EFI_INVALID_PARAMETER for anything else.
Result<EFI_GUID> ParseGuid(StringView text);
Result<EFI_GUID> ParseGuid(AsciiView text);

}  // namespace qyx
