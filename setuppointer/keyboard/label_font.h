// Draws the keys' labels with the HII font services: glyph by glyph where the firmware has a
// scalable font, and in its system font otherwise.
#pragma once

#include "setuppointer/overlay/pixels.h"

namespace qyx::pointer {

class LabelFont {
 public:
  // Centres the terminated text in `area`, as far as it fits. `target` starts at (0, 0).
  void Draw(const Surface& target, const Rect& area, const char16_t* text, uint16_t size);

 private:
  // EFI_FONT_DISPLAY_INFO with room for the name.
  struct Request {
    Pixel foreground{0, 0, 0, 0xFF};
    Pixel background{};
    EFI_FONT_INFO_MASK mask = EFI_FONT_INFO_ANY_SIZE | EFI_FONT_INFO_ANY_STYLE;
    EFI_HII_FONT_STYLE style = EFI_HII_FONT_STYLE_NORMAL;
    uint16_t size = 0;
    char16_t name[4] = u"ttf";
  };

  const EFI_FONT_DISPLAY_INFO* Info() const {
    return reinterpret_cast<const EFI_FONT_DISPLAY_INFO*>(&request_);
  }
  bool IsNamed() const { return request_.name[0] != 0; }

  void Choose(const EFI_HII_FONT_PROTOCOL& fonts, uint16_t size);
  Point Place(const Rect& area, int32_t width) const;
  HiiImage GlyphOf(const EFI_HII_FONT_PROTOCOL& fonts, char16_t character) const;
  void DrawGlyphs(const EFI_HII_FONT_PROTOCOL& fonts, const Surface& target, const Rect& area,
                  StringView text) const;
  void DrawInSystemFont(const EFI_HII_FONT_PROTOCOL& fonts, const Surface& target, const Rect& area,
                        const char16_t* text) const;

  Request request_;
};

}  // namespace qyx::pointer
