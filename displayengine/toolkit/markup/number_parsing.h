// Numbers in the engine's texts.
#pragma once

#include <algorithm>
#include <cstdint>

#include "platform/runtime/result.h"
#include "platform/runtime/string.h"

namespace qyx::canvas {

// The whole text, less spaces at its ends, as a number of base 10 or 16; "0x" selects base 16.
// EFI_ABORTED for an empty text, a foreign character or more than 64 bits.
Result<uint64_t> ParseUnsigned(StringView text, unsigned base);

template <typename T>
struct LeadingNumber {
  T value;
  StringView rest;  // What follows the digits; the whole text if there were none.
};

// The number that a text starts with, by the rules of C's strtol and strtoul for 32 bits.
LeadingNumber<int32_t> ParseLong(StringView text, unsigned base);
LeadingNumber<uint32_t> ParseUnsignedLong(StringView text, unsigned base);

constexpr bool IsWhiteSpace(char16_t character) {
  return character == u' ' || (character >= u'\t' && character <= u'\r');
}

constexpr bool IsHexDigit(char16_t character) { return HexDigitValue(character).has_value(); }

constexpr StringView SkipWhiteSpace(StringView text) {
  return {std::find_if_not(text.begin(), text.end(), IsWhiteSpace), text.end()};
}

}  // namespace qyx::canvas
