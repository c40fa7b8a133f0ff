#include "displayengine/toolkit/markup/number_parsing.h"

#include <algorithm>
#include <limits>

namespace qyx::canvas {
namespace {

constexpr unsigned NoDigit = 36;

unsigned DigitValue(char16_t character) {
  if (IsDigit(character))
    return character - u'0';
  if (character >= u'a' && character <= u'z')
    return character - u'a' + 10;
  if (character >= u'A' && character <= u'Z')
    return character - u'A' + 10;
  return NoDigit;
}

bool HasHexPrefix(StringView text) { return text.starts_with(u"0x") || text.starts_with(u"0X"); }

// The magnitude stops growing once it has left 32 bits, so that the callers can saturate.
LeadingNumber<int64_t> ParseLeadingNumber(StringView text, unsigned base) {
  constexpr int64_t Saturated = int64_t{1} << 32;

  StringView rest = SkipWhiteSpace(text);
  const bool negative = rest.starts_with(u'-');
  if (negative || rest.starts_with(u'+'))
    rest.remove_prefix(1);

  if ((base == 0 || base == 16) && HasHexPrefix(rest) && rest.size() > 2 && IsHexDigit(rest[2])) {
    rest.remove_prefix(2);
    base = 16;
  } else if (base == 0) {
    base = rest.starts_with(u'0') ? 8 : 10;
  }

  int64_t magnitude = 0;
  size_t digits = 0;
  for (; digits < rest.size() && DigitValue(rest[digits]) < std::min(base, NoDigit); ++digits)
    magnitude = std::min(magnitude * base + DigitValue(rest[digits]), Saturated);
  if (digits == 0)
    return {0, text};
  return {negative ? -magnitude : magnitude, rest.substr(digits)};
}

}  // namespace

Result<uint64_t> ParseUnsigned(StringView text, unsigned base) {
  while (text.starts_with(u' '))
    text.remove_prefix(1);
  while (text.ends_with(u' '))
    text.remove_suffix(1);

  if (HasHexPrefix(text)) {
    if (base != 10 && base != 16)
      return EFI_ABORTED;
    text.remove_prefix(2);
    base = 16;
  }
  if (text.empty())
    return EFI_ABORTED;

  uint64_t value = 0;
  for (const char16_t character : text) {
    const unsigned digit = DigitValue(character);
    if (digit >= base || value > (std::numeric_limits<uint64_t>::max() - digit) / base)
      return EFI_ABORTED;
    value = value * base + digit;
  }
  return value;
}

LeadingNumber<int32_t> ParseLong(StringView text, unsigned base) {
  using Limits = std::numeric_limits<int32_t>;
  const auto [value, rest] = ParseLeadingNumber(text, base);
  return {static_cast<int32_t>(std::clamp<int64_t>(value, Limits::min(), Limits::max())), rest};
}

LeadingNumber<uint32_t> ParseUnsignedLong(StringView text, unsigned base) {
  constexpr int64_t Largest = std::numeric_limits<uint32_t>::max();
  const auto [value, rest] = ParseLeadingNumber(text, base);
  const bool outOfRange = value > Largest || value < -Largest;
  return {static_cast<uint32_t>(outOfRange ? Largest : value), rest};
}

}  // namespace qyx::canvas
