/*
 * Draws text without a real font: each glyph is a pattern made from the bits of its character, so
 * a test can tell characters apart by their pixels. Draw writes into the caller's bitmap and
 * records each text in drawn, while Glyph returns a new image of one character, and both go
 * through DrawGlyph. FindFont knows the system font and, if a test has set it, extraFont.
 */
#include "tests/support/fake_hii_font.h"

#include <algorithm>

#include "platform/runtime/string.h"
#include "platform/runtime/thunk.h"
#include "tests/support/test_bed.h"

namespace qyx::test {
namespace {

// Light gray on black, which applies when the caller asks for nothing else.
constexpr EFI_FONT_DISPLAY_INFO SystemFont{
    {0x98, 0x98, 0x98, 0}, {}, 0, {EFI_HII_FONT_STYLE_NORMAL, EFI_GLYPH_HEIGHT, {}}};

// A frame, with one row inside it for each bit of the character's low byte.
bool IsInk(char16_t character, size_t x, size_t y) {
  constexpr size_t Top = 4;
  constexpr size_t Bottom = Top + 9;
  // With cells 8 wide this is column 6, which leaves column 7 blank between neighbours.
  constexpr size_t Right = EFI_GLYPH_WIDTH - 2;
  if (character == u' ' || x > Right || y < Top || y > Bottom)
    return false;
  // Rows 5 to 12 show bits 0 to 7: 'A' is 0x41, so rows 5 and 11 are filled. Characters that
  // differ only in the high byte look alike. The frame is tested first, since at y == Top the
  // shift count would wrap.
  return x == 0 || x == Right || y == Top || y == Bottom || (character >> (y - Top - 1) & 1) != 0;
}

void DrawGlyph(char16_t character, const EFI_FONT_DISPLAY_INFO& info, EFI_HII_OUT_FLAGS flags,
               EFI_IMAGE_OUTPUT& target, size_t left, size_t top) {
  // The minimums clip the glyph at the bottom and right edges, so text may run out of the bitmap.
  for (size_t y = top; y < std::min<size_t>(top + EFI_GLYPH_HEIGHT, target.Height); ++y) {
    for (size_t x = left; x < std::min<size_t>(left + EFI_GLYPH_WIDTH, target.Width); ++x) {
      auto& pixel = target.Image.Bitmap[y * target.Width + x];
      // With the transparent flag, pixels without ink keep what was there before.
      if (IsInk(character, x - left, y - top))
        pixel = info.ForegroundColor;
      else if ((flags & EFI_HII_OUT_FLAG_TRANSPARENT) == 0)
        pixel = info.BackgroundColor;
    }
  }
}

StringView NameOf(const EFI_FONT_DISPLAY_INFO& info) {
  return static_cast<const char16_t*>(info.FontInfo.FontName);
}

}  // namespace

FakeHiiFont::FakeHiiFont() : EFI_HII_FONT_PROTOCOL{} {
  StringToImage = Thunk<&FakeHiiFont::Draw>;
  GetGlyph = Thunk<&FakeHiiFont::Glyph>;
  GetFontInfo = Thunk<&FakeHiiFont::FindFont>;
}

EFI_STATUS FakeHiiFont::Draw(EFI_HII_OUT_FLAGS flags, const char16_t* text,
                             const EFI_FONT_DISPLAY_INFO* info, EFI_IMAGE_OUTPUT** target, size_t x,
                             size_t y, EFI_HII_ROW_INFO** rows, size_t* rowCount,
                             size_t* /*columns*/) {
  TRY(Bed().EnterService("StringToImage", TestBed::Phase::Boot));
  if (text == nullptr || target == nullptr)
    return EFI_INVALID_PARAMETER;
  // Our drivers draw single lines into a bitmap of their own.
  if (*target == nullptr || (flags & (EFI_HII_DIRECT_TO_SCREEN | EFI_HII_OUT_FLAG_WRAP)) != 0)
    return EFI_UNSUPPORTED;
  // Recorded before the loop moves x, so a test sees where the text starts. Text that is clipped
  // away is recorded too.
  drawn.push_back({text, x, y});
  for (const char16_t character : StringView{text}) {
    DrawGlyph(character, info != nullptr ? *info : SystemFont, flags, **target, x, y);
    x += EFI_GLYPH_WIDTH;
  }
  if (rows != nullptr)
    *rows = nullptr;
  if (rowCount != nullptr)
    *rowCount = 0;
  return EFI_SUCCESS;
}

EFI_STATUS FakeHiiFont::Glyph(char16_t character, const EFI_FONT_DISPLAY_INFO* info,
                              EFI_IMAGE_OUTPUT** glyph, size_t* baseline) {
  TRY(Bed().EnterService("GetGlyph", TestBed::Phase::Boot));
  // The caller must pass a null image pointer, as the image is always allocated here.
  if (glyph == nullptr || *glyph != nullptr)
    return EFI_INVALID_PARAMETER;
  auto pixels =
      TRY(Vector<EFI_GRAPHICS_OUTPUT_BLT_PIXEL>::WithSize(EFI_GLYPH_WIDTH * EFI_GLYPH_HEIGHT));
  *glyph = TRY(Make<EFI_IMAGE_OUTPUT>()).release();
  **glyph = {EFI_GLYPH_WIDTH, EFI_GLYPH_HEIGHT, {pixels.Release()}};
  // No flags, so the background fills every pixel that the glyph leaves free.
  DrawGlyph(character, info != nullptr ? *info : SystemFont, 0, **glyph, 0, 0);
  if (baseline != nullptr)
    *baseline = 0;
  return EFI_SUCCESS;
}

EFI_STATUS FakeHiiFont::FindFont(EFI_FONT_HANDLE* /*handle*/, const EFI_FONT_DISPLAY_INFO* wanted,
                                 EFI_FONT_DISPLAY_INFO** found, const char16_t* /*text*/) {
  TRY(Bed().EnterService("GetFontInfo", TestBed::Phase::Boot));
  // Only the name is compared, not size or style. A null request means the system font.
  if (wanted != nullptr && (extraFont.empty() || NameOf(*wanted) != extraFont))
    return EFI_NOT_FOUND;
  // Without a place for the result, the call only tells whether the font exists.
  if (found == nullptr)
    return EFI_SUCCESS;
  const EFI_FONT_DISPLAY_INFO& font = wanted != nullptr ? *wanted : SystemFont;
  const size_t nameSize = (NameOf(font).size() + 1) * sizeof(char16_t);
  // The name runs on from the end of the record, so the copy takes the fixed part plus the name
  // with its terminator: 6 bytes for a name of two characters.
  const size_t size = offsetof(EFI_FONT_DISPLAY_INFO, FontInfo.FontName) + nameSize;
  *found = static_cast<EFI_FONT_DISPLAY_INFO*>(AllocateCopyPool(&font, size));
  return *found != nullptr ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES;
}

}  // namespace qyx::test
