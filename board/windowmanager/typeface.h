// A font file, and the drawing of its outlines.
#pragma once

#include <span>

#include "include/geometry.h"
#include "platform/runtime/vector.h"

namespace qyx::windows {

// One character at one size.
struct Glyph {
  int32_t advance = 0;
  Rect box{};                // Relative to the pen on the baseline.
  Vector<uint8_t> coverage;  // An alpha for each pixel of the box.
};

// The rasteriser trusts the file, so it must be one of our own.
class Typeface {
 public:
  Typeface();
  ~Typeface();

  EFI_STATUS Open(std::span<const uint8_t> file);

  // EFI_NOT_FOUND when the font lacks the character. The em square is `emPercent` hundredths of a
  // pixel high.
  Result<Glyph> Render(char16_t character, int32_t emPercent);

 private:
  struct Rasterizer;
  Owned<Rasterizer> rasterizer_;
};

}  // namespace qyx::windows
