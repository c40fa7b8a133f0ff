#include "setuppointer/keyboard/label_font.h"

#include <algorithm>

#include "library/graphics/rectangle.h"
#include "platform/runtime/protocol.h"
#include "setuppointer/keyboard/layout.h"

namespace qyx::pointer {
namespace {

struct CharClass {
  char16_t last;
  uint8_t cells;
};

constexpr CharClass CharClassTable[] = {
    {0x1FFF, 1}, {0x2FFF, 1}, {0x33FF, 2}, {0x9FFF, 2}, {0xABFF, 0}, {0xD7FF, 2},
    {0xDFFF, 0}, {0xF8FF, 0}, {0xFAFF, 2}, {0xFB4F, 1}, {0xFDFF, 1}, {0xFE1F, 0},
    {0xFE2F, 1}, {0xFE4F, 2}, {0xFE6F, 1}, {0xFEFF, 1}, {0xFFEF, 1}, {0xFFFF, 0},
};

// 0 when a character has no width.
int32_t SystemFontWidth(StringView text) {
  int32_t cells = 0;
  for (const char16_t character : text) {
    const CharClass* row =
        std::ranges::lower_bound(CharClassTable, character, {}, &CharClass::last);
    if (row->cells == 0)
      return 0;
    cells += row->cells;
  }
  return cells * EFI_GLYPH_WIDTH;
}

}  // namespace

void LabelFont::Draw(const Surface& target, const Rect& area, const char16_t* text, uint16_t size) {
  const auto* fonts = FindProtocol<EFI_HII_FONT_PROTOCOL>();
  if (fonts == nullptr || *text == 0)
    return;
  Choose(*fonts, size);
  if (IsNamed())
    DrawGlyphs(*fonts, target, area, text);
  else
    DrawInSystemFont(*fonts, target, area, text);
}

void LabelFont::Choose(const EFI_HII_FONT_PROTOCOL& fonts, uint16_t size) {
  static_assert(offsetof(Request, name) == offsetof(EFI_FONT_DISPLAY_INFO, FontInfo.FontName));
  if (IsNamed())
    request_.size = size;
  // Only the first request leaves the choice open.
  if (request_.mask == 0)
    return;

  EFI_FONT_HANDLE handle = nullptr;
  EFI_FONT_DISPLAY_INFO* found = nullptr;
  if (Succeeded(fonts.GetFontInfo(&fonts, &handle, Info(), &found, nullptr))) {
    FreePool(found);
  } else {
    request_.size = DefaultFontSize;
    request_.name[0] = 0;
  }
  request_.mask = 0;
}

Point LabelFont::Place(const Rect& area, int32_t width) const {
  return {width > area.Width() ? area.left : (area.left + area.right - width) / 2,
          request_.size > area.Height() ? area.top : (area.top + area.bottom - request_.size) / 2};
}

// Empty when the font lacks it.
HiiImage LabelFont::GlyphOf(const EFI_HII_FONT_PROTOCOL& fonts, char16_t character) const {
  EFI_IMAGE_OUTPUT* output = nullptr;
  size_t baseline = 0;
  const EFI_STATUS status = fonts.GetGlyph(&fonts, character, Info(), &output, &baseline);
  HiiImage glyph;
  if (const Owned<EFI_IMAGE_OUTPUT> owned{output}) {
    glyph.Bitmap = output->Image.Bitmap;
    // A warning comes with the replacement glyph.
    if (status == EFI_SUCCESS) {
      glyph.Width = output->Width;
      glyph.Height = output->Height;
    }
  }
  return glyph;
}

void LabelFont::DrawGlyphs(const EFI_HII_FONT_PROTOCOL& fonts, const Surface& target,
                           const Rect& area, StringView text) const {
  int32_t width = 0;
  for (const char16_t character : text)
    width += GlyphOf(fonts, character).Width;

  const Point start = Place(area, width);
  int32_t taken = 0;
  for (const char16_t character : text) {
    const HiiImage glyph = GlyphOf(fonts, character);
    if (glyph.Width >= target.bounds.Width() - taken)
      break;
    BlendSurface(target,
                 {glyph.Bitmap, RectAt({start.x + taken, start.y}, {glyph.Width, glyph.Height})});
    taken += glyph.Width;
  }
}

void LabelFont::DrawInSystemFont(const EFI_HII_FONT_PROTOCOL& fonts, const Surface& target,
                                 const Rect& area, const char16_t* text) const {
  constexpr EFI_HII_OUT_FLAGS Flags = EFI_HII_OUT_FLAG_CLIP | EFI_HII_OUT_FLAG_CLIP_CLEAN_X |
                                      EFI_HII_OUT_FLAG_TRANSPARENT | EFI_HII_IGNORE_IF_NO_GLYPH;
  const Point start = Place(area, SystemFontWidth(text));
  if (!PtInRect(target.bounds, start))
    return;
  EFI_IMAGE_OUTPUT image{static_cast<uint16_t>(target.bounds.Width()),
                         static_cast<uint16_t>(target.bounds.Height()),
                         {target.pixels}};
  EFI_IMAGE_OUTPUT* output = &image;
  (void)fonts.StringToImage(&fonts, Flags, text, Info(), &output, start.x, start.y, nullptr,
                            nullptr, nullptr);
}

}  // namespace qyx::pointer
