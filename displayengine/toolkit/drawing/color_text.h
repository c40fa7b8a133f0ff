// Colours of the palette as the attributes read them, for what C++ sets.
#pragma once

#include <array>

#include "displayengine/toolkit/drawing/palette.h"
#include "include/window_manager.h"
#include "platform/runtime/string.h"

namespace qyx::canvas {

// "0xAARRGGBB", the form in which the templates write a colour.
class ColorText {
 public:
  constexpr explicit ColorText(Color color) {
    constexpr StringView Digits = u"0123456789ABCDEF";
    text_[0] = u'0';
    text_[1] = u'x';
    for (size_t digit = 0; digit < 8; ++digit)
      text_[2 + digit] = Digits[(color >> (28 - 4 * digit)) & 0xF];
  }

  constexpr operator StringView() const { return {text_.data(), text_.size()}; }

 private:
  std::array<char16_t, 10> text_{};
};

// A list of attributes such as "textcolor='0xFFFFFFFF' background-color='0xFF0F75BC'", made when
// the image is compiled; a list that outgrows the room does not compile.
class AttributeText {
 public:
  consteval AttributeText Add(StringView name, StringView value) const {
    AttributeText longer = *this;
    if (longer.size_ != 0)
      longer.Append(u" ");
    longer.Append(name);
    longer.Append(u"='");
    longer.Append(value);
    longer.Append(u"'");
    return longer;
  }
  consteval AttributeText Add(StringView name, Color color) const {
    return Add(name, ColorText{color});
  }

  constexpr operator StringView() const { return {text_.data(), size_}; }

 private:
  consteval void Append(StringView text) {
    for (const char16_t character : text)
      text_.at(size_++) = character;
  }

  std::array<char16_t, 96> text_{};
  size_t size_ = 0;
};

}  // namespace qyx::canvas
