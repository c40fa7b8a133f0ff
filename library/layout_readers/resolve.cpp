#include "library/layout_readers/resolve.h"

#include <array>

#include "platform/runtime/string.h"

namespace qyx::layout {
namespace {

// The n-th keyword of a property stands for bit n.
struct PropertyKeywords {
  AsciiView property;
  std::array<const char*, 10> keywords;
};

// The second "flex-start" can never match. It stays because it holds the place of bit 1.
constexpr PropertyKeywords StyleKeywordTable[] = {
    {"align-content",
     {"flex-start", "flex-start", "center", "space-between", "space-around", "stretch"}},
    {"align-items", {"flex-start", "flex-start", "center", "stretch"}},
    {"background-repeat", {"no-repeat", "repeat-y", "repeat-x", "repeat"}},
    {"border-shadow", {"none", "outset", "inset"}},
    {"border-style",
     {"none", "solid", "dotted", "dashed", "double", "groove", "ridge", "inset", "outset",
      "hidden"}},
    {"display", {"none", "inline", "block", "flex"}},
    {"filter", {"none", "brightness", "grayscale"}},
    {"flex-direction", {"none", "row", "column"}},
    {"flex-wrap", {"nowrap", "wrap"}},
    {"justify-content", {"flex-start", "flex-start", "center", "space-between", "space-around"}},
    {"linear-gradient",
     {"none", "direction-left", "direction-right", "direction-top", "direction-bottom",
      "color-start", "color-stop", "color-end"}},
    {"overflow", {"auto", "visible", "hidden", "scroll"}},
    {"position", {"absolute", "relative", "static", "fixed"}},
    {"text-align", {"left", "right", "center", "justify"}},
    {"text-control", {"ellipsis", "nowrap", "wrap", "truncate"}},
    {"visibility", {"visible", "hidden", "inherit"}},
};

struct TextColor {
  uint32_t rgb;
  uint8_t attribute;
};

constexpr TextColor TextColors[] = {
    {0x000000, 0}, {0x000098, 9},  {0x009800, 10}, {0x009898, 11}, {0x980000, 12}, {0x980098, 5},
    {0x989800, 6}, {0x989898, 7},  {0x303030, 8},  {0x0000FF, 1},  {0x00FF00, 2},  {0x00FFFF, 3},
    {0xFF0000, 4}, {0xFF00FF, 13}, {0xFFFF00, 14}, {0xFFFFFF, 15},
};

constexpr uint8_t LightGray = 7;
constexpr uint8_t White = 15;

uint32_t SquaredDistance(uint32_t first, uint32_t second) {
  uint32_t sum = 0;
  for (const int shift : {0, 8, 16}) {
    const int difference =
        static_cast<uint8_t>(first >> shift) - static_cast<uint8_t>(second >> shift);
    sum += difference * difference;
  }
  return sum;
}

EFI_STATUS ResolveLayoutColor(const LayoutProperty& property, ResolvedLayoutValue& resolved) {
  const auto& data = property.value.data;
  if (property.value.type == LayoutValueType::ColorPair) {
    resolved.color = {data.colorPair.argb, data.colorPair.textAttribute};
    return EFI_SUCCESS;
  }
  if (property.value.type != LayoutValueType::Uint32)
    return EFI_NOT_FOUND;

  uint32_t attribute = NearestTextColor(data.u32);
  if (AsciiView{property.name}.contains("background"))
    attribute = (attribute == White ? LightGray : attribute) << 4;
  resolved.color = {data.u32, attribute};
  return EFI_SUCCESS;
}

void ResolveUnit(const LayoutProperty& property, ResolvedLayoutValue& resolved) {
  const AsciiView text = property.valueText;
  auto hasUnit = [text](AsciiView unit) {
    return text.size() > unit.size() && text.ends_with(unit);
  };
  const uint32_t raw = property.value.data.u32;
  if (hasUnit("%"))
    resolved.length = {LengthUnit::Percent, raw};
  else if (hasUnit("px"))
    resolved.length = {LengthUnit::Pixels, raw};
  else if (hasUnit("em"))
    resolved.length = {LengthUnit::Em, raw};
  else if (text == "auto")
    resolved.length.unit = LengthUnit::Auto;
}

void ResolveLayoutDimension(uint32_t base, const LayoutProperty& property,
                            ResolvedLayoutValue& resolved) {
  ResolveUnit(property, resolved);
  const LayoutTypedValue& value = property.value;
  switch (value.type) {
    case LayoutValueType::Percentage:
      resolved.value = {LayoutValueType::Uint32, {}};
      resolved.value.data.u32 = base * value.data.u32 / 100;
      break;
    case LayoutValueType::Pixels:
    case LayoutValueType::Length:
      resolved.value = {LayoutValueType::Uint32, {}};
      resolved.value.data.u32 = value.data.u32 + (value.data.i32 < 0 ? base : 0);
      break;
    default:
      resolved.value = value;
  }
}

void ResolveLayoutLength(const Rect* parent, const LayoutProperty& property,
                         ResolvedLayoutValue& resolved) {
  const AsciiView name = property.name;
  uint32_t base = 1;
  if (parent) {
    if (name.contains("left") || name.contains("right") || name.contains("width"))
      base = parent->Width();
    else if (name.contains("top") || name.contains("bottom") || name.contains("height"))
      base = parent->Height();
  }
  ResolveLayoutDimension(base, property, resolved);
}

uint16_t KeywordBit(AsciiView propertyName, AsciiView keyword) {
  for (const auto& [property, keywords] : StyleKeywordTable) {
    if (!propertyName.contains(property))
      continue;
    for (size_t i = 0; i < keywords.size() && keywords[i]; ++i) {
      if (keyword.contains(keywords[i]))
        return static_cast<uint16_t>(1 << i);
    }
  }
  return 0;
}

EFI_STATUS ResolveLayoutKeywords(const LayoutProperty& property, ResolvedLayoutValue& resolved) {
  if (property.value.type != LayoutValueType::Keywords)
    return EFI_UNSUPPORTED;
  uint16_t bits = 0;
  AsciiView rest{property.valueText, property.value.data.u32};
  while (!rest.empty()) {
    const AsciiView keyword = ViewOf(rest.data(), rest.size());
    bits |= KeywordBit(property.name, keyword);
    rest.remove_prefix(std::min(keyword.size() + 1, rest.size()));
  }
  resolved.value = {LayoutValueType::Uint16, {}};
  resolved.value.data.u16 = bits;
  return EFI_SUCCESS;
}

// The types whose data is the value text.
LayoutTypedValue WithValueText(const LayoutProperty& property) {
  LayoutTypedValue value = property.value;
  switch (value.type) {
    case LayoutValueType::String:
      value.data.string = reinterpret_cast<const char16_t*>(property.valueText);
      break;
    case LayoutValueType::Keywords:
      value.data.keywords = property.valueText;
      break;
    case LayoutValueType::Guid:
      value.data.guid = ParseGuid(AsciiView{property.valueText}).ValueOr({});
      break;
    case LayoutValueType::Buffer:
      value.data.buffer.data = reinterpret_cast<const uint8_t*>(property.valueText);
      break;
    default:
      break;
  }
  return value;
}

}  // namespace

EFI_STATUS ResolveLayoutValue(const Rect* parent, const LayoutProperty& property,
                              ResolvedLayoutValue& resolved) {
  resolved = {};
  resolved.kind = property.kind;
  resolved.value = WithValueText(property);

  switch (property.kind) {
    case LayoutPropertyKind::Invalid:
      return EFI_NOT_FOUND;
    case LayoutPropertyKind::Text:
    case LayoutPropertyKind::AlternateText:
      if (property.value.type == LayoutValueType::String)
        resolved.text = resolved.value.data.string;
      else
        resolved.value = property.value;
      return EFI_SUCCESS;
    case LayoutPropertyKind::Color:
      return ResolveLayoutColor(property, resolved);
    case LayoutPropertyKind::Position:
      ResolveLayoutLength(parent, property, resolved);
      return EFI_SUCCESS;
    case LayoutPropertyKind::Keywords:
    case LayoutPropertyKind::AlternateKeywords:
      return ResolveLayoutKeywords(property, resolved);
    case LayoutPropertyKind::Dimension:
    case LayoutPropertyKind::AlternateDimension:
      ResolveLayoutDimension(1, property, resolved);
      return EFI_SUCCESS;
    default:
      return property.kind <= LayoutPropertyKind::Last ? EFI_SUCCESS : EFI_NOT_FOUND;
  }
}

uint8_t NearestTextColor(uint32_t argb) {
  const TextColor* nearest = TextColors;
  for (const TextColor& color : TextColors) {
    if (SquaredDistance(color.rgb, argb) <= SquaredDistance(nearest->rgb, argb))
      nearest = &color;
  }
  return nearest->attribute;
}

}  // namespace qyx::layout
