#include "displayengine/toolkit/markup/attribute.h"

#include "displayengine/toolkit/drawing/theme.h"

namespace qyx::canvas {

Color Attribute::AsColor() const { return ParseColor(value); }

void Attribute::ReadLengths(std::span<int32_t> lengths) const {
  StringView text = value;
  for (int32_t& length : lengths) {
    const auto [number, rest] = ParseLong(text, 10);
    length = std::clamp(number, -MaxAttributeLength, MaxAttributeLength);
    text = rest.empty() ? rest : rest.substr(1);
  }
}

AttributeEffect UpdateText(String& field, StringView value, AttributeEffect effect) {
  return field == value || Failed(field.Assign(value)) ? AttributeEffect::None : effect;
}

}  // namespace qyx::canvas
