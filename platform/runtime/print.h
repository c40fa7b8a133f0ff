// Formatting of text: %[-][0][width][.precision]conversion, with * for a width or precision that
// is an argument.
//
//   %d %u  decimal              %a %s  ASCII or UCS-2 text     %g  GUID, in upper case
//   %x     upper-case hex       %c     character               %r  status, in words
//   %X     %x, zero-padded      %p     16 hex digits           %%  a percent sign
//
// Arguments carry their type, so an `l` is accepted but never needed, and a conversion that does
// not suit its argument prints "?".
#pragma once

#include <array>
#include <concepts>
#include <span>
#include <type_traits>
#include <utility>

#include "platform/runtime/string.h"

namespace qyx {

struct FormatArgument {
  enum class Kind : uint8_t { Number, Ascii, Ucs2, Guid };

  template <std::integral T>
  FormatArgument(T value)
      : number(static_cast<std::make_unsigned_t<decltype(+value)>>(value)),
        signedNumber(static_cast<int64_t>(value)),
        isSigned(std::is_signed_v<T>) {}

  template <typename T>
    requires std::is_enum_v<T>
  FormatArgument(T value) : FormatArgument(std::to_underlying(value)) {}

  FormatArgument(const void* address) : FormatArgument(reinterpret_cast<uintptr_t>(address)) {}
  FormatArgument(const EFI_GUID& guid) : kind(Kind::Guid), data(&guid) {}
  FormatArgument(AsciiView text) : kind(Kind::Ascii), data(text.data()), number(text.size()) {}
  FormatArgument(StringView text) : kind(Kind::Ucs2), data(text.data()), number(text.size()) {}
  FormatArgument(const char* text) : FormatArgument(ViewOf(text)) {}
  FormatArgument(const char16_t* text) : FormatArgument(ViewOf(text)) {}
  FormatArgument(const AsciiString& text) : FormatArgument(text.View()) {}
  FormatArgument(const String& text) : FormatArgument(text.View()) {}

  Kind kind = Kind::Number;
  const void* data = nullptr;
  uint64_t number = 0;  // Of text, the length.
  int64_t signedNumber = 0;
  bool isSigned = false;
};

namespace detail {

// Gives the length of the whole text, however much of it fits.
template <typename Char>
size_t Print(std::span<Char> buffer, std::basic_string_view<Char> format,
             std::span<const FormatArgument> arguments);

template <typename Char>
Result<BasicString<Char>> PrintToPool(std::basic_string_view<Char> format,
                                      std::span<const FormatArgument> arguments);

template <typename... Arguments>
std::array<FormatArgument, sizeof...(Arguments)> Pack(const Arguments&... arguments) {
  return {FormatArgument(arguments)...};
}

}  // namespace detail

Result<String> Format(StringView format, const auto&... arguments) {
  return detail::PrintToPool(format, detail::Pack(arguments...));
}

Result<AsciiString> Format(AsciiView format, const auto&... arguments) {
  return detail::PrintToPool(format, detail::Pack(arguments...));
}

// Into a buffer: cut to fit and always terminated. Gives the text in the buffer.
StringView FormatTo(std::span<char16_t> buffer, StringView format, const auto&... arguments) {
  const size_t length = detail::Print(buffer, format, detail::Pack(arguments...));
  return {buffer.data(), buffer.empty() ? 0 : std::min(length, buffer.size() - 1)};
}

AsciiView FormatTo(std::span<char> buffer, AsciiView format, const auto&... arguments) {
  const size_t length = detail::Print(buffer, format, detail::Pack(arguments...));
  return {buffer.data(), buffer.empty() ? 0 : std::min(length, buffer.size() - 1)};
}

// "Not Found"; empty for a status that UEFI does not name.
AsciiView StatusName(EFI_STATUS status);

}  // namespace qyx
