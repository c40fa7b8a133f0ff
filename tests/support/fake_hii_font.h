// The HII font services of a firmware that has only its system font.
#pragma once

#include <string>
#include <vector>

#include "platform/runtime/guard.h"
#include "platform/uefi/hii_protocols.h"

namespace qyx::test {

// A glyph fills a narrow cell, and shows the bits of its character in place of a letter.
class FakeHiiFont : public EFI_HII_FONT_PROTOCOL, Pinned {
 public:
  struct DrawnText {
    std::u16string text;
    size_t x;
    size_t y;
  };

  FakeHiiFont();

  std::u16string extraFont;      // When set, GetFontInfo knows a font of this name too.
  std::vector<DrawnText> drawn;  // By StringToImage.

 private:
  EFI_STATUS Draw(EFI_HII_OUT_FLAGS flags, const char16_t* text, const EFI_FONT_DISPLAY_INFO* info,
                  EFI_IMAGE_OUTPUT** target, size_t x, size_t y, EFI_HII_ROW_INFO** rows,
                  size_t* rowCount, size_t* columns);
  EFI_STATUS Glyph(char16_t character, const EFI_FONT_DISPLAY_INFO* info, EFI_IMAGE_OUTPUT** glyph,
                   size_t* baseline);
  EFI_STATUS FindFont(EFI_FONT_HANDLE* handle, const EFI_FONT_DISPLAY_INFO* wanted,
                      EFI_FONT_DISPLAY_INFO** found, const char16_t* text);
};

}  // namespace qyx::test
