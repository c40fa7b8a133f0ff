// A font file, and the drawing of its outlines.
#pragma once

#include <array>
#include <span>

#include "include/geometry.h"
#include "platform/runtime/bits.h"
#include "platform/runtime/vector.h"

namespace qyx::windows {

// One character at one size.
struct Glyph {
  int32_t advance = 0;
  Rect box{};                // Relative to the pen on the baseline.
  Vector<uint8_t> coverage;  // An alpha for each pixel of the box.
};

// The rasteriser's memory for one glyph. It does not check all of its allocations, so they must not
// depend on the pool; this is several times what the most intricate glyph takes at the largest
// size. Typefaces that draw one glyph at a time can share one.
class RasterScratch {
 public:
  // Not cleared when made: the pool has cleared it already, and the rasteriser never reads what it
  // has not written.
  RasterScratch() {}

  void* Allocate(size_t size);
  void FreeAll() { used_ = 0; }

 private:
  size_t used_ = 0;
  std::array<uint8_t, 256 * KiB> bytes_;
};

// The rasteriser trusts the file, so it must be one of our own.
class Typeface {
 public:
  Typeface();
  ~Typeface();

  // The scratch must outlive the typeface's use.
  EFI_STATUS Open(std::span<const uint8_t> file, RasterScratch& scratch);

  // EFI_NOT_FOUND when the font lacks the character. The em square is `emPercent` hundredths of a
  // pixel high.
  Result<Glyph> Render(char16_t character, int32_t emPercent);

 private:
  struct Rasterizer;
  Owned<Rasterizer> rasterizer_;
};

}  // namespace qyx::windows
