#include "formbrowser/model/config_strings.h"

#include <algorithm>

namespace qyx::browser {
namespace {

constexpr size_t DigitsPerByte = 2;
constexpr size_t DigitsPerCharacter = DigitsPerByte * sizeof(char16_t);

EFI_STATUS CheckDigits(StringView digits, size_t byteCount) {
  if (DivideRoundingUp(digits.size(), DigitsPerByte) > byteCount)
    return EFI_BUFFER_TOO_SMALL;
  const bool allHex =
      std::ranges::all_of(digits, [](char16_t digit) { return HexDigitValue(digit).has_value(); });
  return allHex ? EFI_SUCCESS : EFI_INVALID_PARAMETER;
}

// The parts one after the other at the end of `text`, which grows once for all of them.
EFI_STATUS AppendAll(String& text, std::span<const StringView> parts) {
  const size_t start = text.size();
  size_t length = start;
  for (const StringView part : parts)
    length += part.size();
  TRY(text.Resize(length));
  char16_t* next = text.begin() + start;
  for (const StringView part : parts)
    next = std::ranges::copy(part, next).out;
  return EFI_SUCCESS;
}

// Without leading zeros, and at least one.
size_t HexDigitCount(uint64_t number) {
  size_t count = 1;
  while (count < 2 * sizeof number && (number >> 4 * count) != 0)
    ++count;
  return count;
}

}  // namespace

uint32_t ConfigElement::Hash() const {
  return HashText(name) ^ static_cast<uint32_t>(offset ^ width << 16);
}

// A request is built an element at a time, for every question of every form set that is loaded,
// so its few fields are written here rather than through the general formatter.
EFI_STATUS ConfigElement::AppendTo(String& request) const {
  if (!name.empty()) {
    const StringView parts[] = {u"&", name};
    return AppendAll(request, parts);
  }
  HexDigits offsetDigits;
  HexDigits widthDigits;
  const StringView parts[] = {u"&OFFSET=", offsetDigits.Of(offset), u"&WIDTH=",
                              widthDigits.Of(width)};
  return AppendAll(request, parts);
}

size_t ConfigElement::Length() const {
  if (!name.empty())
    return 1 + name.size();
  return std::size(u"&OFFSET=&WIDTH=") - 1 + HexDigitCount(offset) + HexDigitCount(width);
}

StringView HexDigits::Of(uint64_t number, size_t least) {
  const size_t count = std::clamp(least, HexDigitCount(number), std::size(digits_));
  for (size_t i = 0; i < count; ++i)
    digits_[count - 1 - i] = u"0123456789ABCDEF"[(number >> 4 * i) & 0xF];
  return {digits_, count};
}

Result<String> Concatenate(std::span<const StringView> texts) {
  String joined;
  TRY(AppendAll(joined, texts));
  return joined;
}

ConfigElementReader::ConfigElementReader(StringView text, ElementKind kind)
    : rest_(text), kind_(kind) {
  for (const StringView key : {u"GUID", u"NAME", u"PATH"}) {
    if (!TakeValueOf(key))
      break;
  }
  rest_ = rest_.substr(0, rest_.find(u"&GUID="));
}

std::optional<ConfigElement> ConfigElementReader::Next() {
  while (!rest_.empty()) {
    const Field field = TakeField();
    if (kind_ == ElementKind::Named) {
      if (!field.key.empty())
        return ConfigElement{.name = field.key, .value = field.value};
    } else if (field.key == u"OFFSET" && field.value) {
      if (const auto width = TakeValueOf(u"WIDTH"))
        return ConfigElement{{}, ParseHex(*field.value), ParseHex(*width), TakeValueOf(u"VALUE")};
    }
  }
  return std::nullopt;
}

ConfigElementReader::Field ConfigElementReader::TakeField() {
  if (rest_.starts_with(u'&'))
    rest_.remove_prefix(1);
  const StringView field = rest_.substr(0, rest_.find(u'&'));
  rest_.remove_prefix(field.size());
  const size_t equals = field.find(u'=');
  if (equals == StringView::npos)
    return {field, std::nullopt};
  return {field.substr(0, equals), field.substr(equals + 1)};
}

// Takes the next field only if it has this key.
std::optional<StringView> ConfigElementReader::TakeValueOf(StringView key) {
  const StringView before = rest_;
  const Field field = TakeField();
  if (field.key == key && field.value)
    return field.value;
  rest_ = before;
  return std::nullopt;
}

Result<ElementSet> ElementSet::Of(ConfigElementReader reader) {
  ElementSet set;
  while (const auto element = reader.Next())
    TRY(set.Add(*element));
  return set;
}

const ConfigElement* ElementSet::Find(const ConfigElement& element) const {
  const auto position =
      index_.Find(element.Hash(), [&](size_t at) { return elements_[at].SameItem(element); });
  return position ? &elements_[*position] : nullptr;
}

Result<bool> ElementSet::Add(const ConfigElement& element) {
  if (Find(element))
    return false;
  TRY(elements_.Append(element));
  TRY(index_.Append(element.Hash()));
  return true;
}

EFI_STATUS ParseHexNumber(StringView digits, MutableByteSpan bytes) {
  TRY(CheckDigits(digits, bytes.size()));
  std::ranges::fill(bytes, 0);
  for (size_t place = 0; place < digits.size(); ++place) {
    const uint8_t digit = HexDigitValue(digits[digits.size() - 1 - place]).value_or(0);
    bytes[place / DigitsPerByte] |= digit << 4 * (place % DigitsPerByte);
  }
  return EFI_SUCCESS;
}

EFI_STATUS ParseHexText(StringView digits, MutableByteSpan bytes) {
  TRY(CheckDigits(digits, bytes.size()));
  if (digits.size() % DigitsPerCharacter != 0)
    return EFI_INVALID_PARAMETER;
  std::ranges::fill(bytes, 0);
  for (size_t i = 0; i < digits.size() / DigitsPerCharacter; ++i) {
    TRY(ParseHexNumber(digits.substr(i * DigitsPerCharacter, DigitsPerCharacter),
                       bytes.subspan(i * sizeof(char16_t), sizeof(char16_t))));
  }
  return EFI_SUCCESS;
}

}  // namespace qyx::browser
