// The glyphs of the built-in fonts, each drawn once for each size.
#pragma once

#include <array>

#include "board/windowmanager/typeface.h"

namespace qyx::windows {

// Larger text is drawn at this height.
inline constexpr int32_t LargestFontHeight = 256;

// How far below the top of a line its baseline lies.
constexpr int32_t BaselineOf(int32_t height) { return height * 80 / 100; }

class GlyphCache {
 public:
  EFI_STATUS Open();

  // For a height from 1 to LargestFontHeight. A character that no font has is a box; without memory
  // the glyph is blank. The reference is good until the next call.
  const Glyph& Find(char16_t character, int32_t height);

  void Clear();

 private:
  struct Slot {
    uint32_t key = 0;  // 0 while the slot is free.
    Glyph glyph;
  };

  static constexpr unsigned SlotBits = 12;

  Slot& SlotFor(uint32_t key);
  Result<Glyph> Render(char16_t character, int32_t height);

  Owned<RasterScratch> scratch_;       // The typefaces', which draw one glyph at a time.
  std::array<Typeface, 2> typefaces_;  // In order of preference.
  std::array<Slot, size_t{1} << SlotBits> slots_;
  size_t glyphCount_ = 0;
  size_t coverageSize_ = 0;
  const Glyph blank_;
};

}  // namespace qyx::windows
