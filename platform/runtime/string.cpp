#include "platform/runtime/string.h"

namespace qyx {
namespace {

template <typename To, typename From>
Result<BasicString<To>> Convert(std::basic_string_view<From> text) {
  BasicString<To> converted;
  TRY(converted.Resize(text.size()));
  std::transform(text.begin(), text.end(), converted.begin(),
                 [](From character) { return static_cast<To>(character & 0xFF); });
  return converted;
}

template <typename View>
bool FoldedEqual(View left, View right) {
  return std::equal(left.begin(), left.end(), right.begin(), right.end(),
                    [](auto a, auto b) { return ToLower(a) == ToLower(b); });
}

template <typename View>
uint64_t ParseNumber(View text, unsigned base) {
  while (text.starts_with(' ') || text.starts_with('\t'))
    text.remove_prefix(1);
  if (base == 16 && text.size() >= 2 && text[0] == '0' && ToLower(text[1]) == 'x')
    text.remove_prefix(2);
  uint64_t value = 0;
  for (auto character : text) {
    const auto digit = HexDigitValue(character);
    if (!digit || *digit >= base)
      break;
    if (value > (UINT64_MAX - *digit) / base)
      return UINT64_MAX;
    value = value * base + *digit;
  }
  return value;
}

template <typename View>
Result<EFI_GUID> ParseGuidText(View text) {
  constexpr AsciiView Form = "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx";
  if (text.size() < Form.size())
    return EFI_INVALID_PARAMETER;
  for (size_t i = 0; i < Form.size(); ++i) {
    if (Form[i] == '-' ? text[i] != '-' : !HexDigitValue(text[i]))
      return EFI_INVALID_PARAMETER;
  }
  auto field = [text](size_t at, size_t digits) {
    return ParseNumber(text.substr(at, digits), 16);
  };
  EFI_GUID guid{static_cast<uint32_t>(field(0, 8)),
                static_cast<uint16_t>(field(9, 4)),
                static_cast<uint16_t>(field(14, 4)),
                {}};
  for (size_t i = 0; i < 8; ++i)
    guid.Data4[i] = static_cast<uint8_t>(field((i < 2 ? 19 : 20) + 2 * i, 2));
  return guid;
}

}  // namespace

Result<String> Widen(AsciiView text) { return Convert<char16_t>(text); }
Result<AsciiString> Narrow(StringView text) { return Convert<char>(text); }

bool EqualsIgnoringCase(StringView left, StringView right) { return FoldedEqual(left, right); }
bool EqualsIgnoringCase(AsciiView left, AsciiView right) { return FoldedEqual(left, right); }

uint64_t ParseDecimal(StringView text) { return ParseNumber(text, 10); }
uint64_t ParseDecimal(AsciiView text) { return ParseNumber(text, 10); }
uint64_t ParseHex(StringView text) { return ParseNumber(text, 16); }
uint64_t ParseHex(AsciiView text) { return ParseNumber(text, 16); }

Result<EFI_GUID> ParseGuid(StringView text) { return ParseGuidText(text); }
Result<EFI_GUID> ParseGuid(AsciiView text) { return ParseGuidText(text); }

}  // namespace qyx
