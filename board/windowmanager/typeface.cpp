// The only file of the window manager that uses floating point.
#include "board/windowmanager/typeface.h"

#include <array>

#include "platform/runtime/bits.h"

namespace qyx::windows {
namespace {

// The cast cuts towards zero, which is too high for negative fractions: -1.5 becomes -1, is found
// larger than the value, and gives -2, while -2.0 stays -2. The value must fit an int.
int Floor(double value) {
  const int truncated = static_cast<int>(value);
  return truncated > value ? truncated - 1 : truncated;
}

// For the distance-field functions, which are compiled but never called.
double NotNeeded() { Panic("distance fields are not supported"); }

}  // namespace
}  // namespace qyx::windows

#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_ifloor(x) qyx::windows::Floor(x)
// Rounds up by flooring the negated value: 1.2 gives -(-2), which is 2.
#define STBTT_iceil(x) (-qyx::windows::Floor(-(x)))
#define STBTT_sqrt(x) __builtin_elementwise_sqrt(static_cast<double>(x))
#define STBTT_fabs(x) __builtin_fabs(x)
#define STBTT_pow(x, y) qyx::windows::NotNeeded()
#define STBTT_fmod(x, y) qyx::windows::NotNeeded()
#define STBTT_cos(x) qyx::windows::NotNeeded()
#define STBTT_acos(x) qyx::windows::NotNeeded()
#define STBTT_malloc(size, scratch) \
  (static_cast<qyx::windows::RasterScratch*>(scratch)->Allocate(size))
// Single blocks are not given back; Render takes back the whole scratch before it draws the next
// glyph.
#define STBTT_free(block, scratch) ((void)(block), (void)(scratch))
#define STBTT_assert(condition) ((void)0)
#define STBTT_strlen __builtin_strlen
#define STBTT_memcpy __builtin_memcpy
#define STBTT_memset __builtin_memset
#include <stb_truetype.h>

namespace qyx::windows {

// Hands out the old offset and moves `used_` on by the size rounded up to PoolAlignment. Comparing
// with the space left, rather than adding to `used_`, cannot overflow. A request that does not fit
// fails the VERIFY instead of returning null.
void* RasterScratch::Allocate(size_t size) {
  VERIFY(size <= bytes_.size() - used_);
  return &bytes_[std::exchange(used_, used_ + AlignUp(size, PoolAlignment))];
}

struct Typeface::Rasterizer {
  stbtt_fontinfo font;  // Its user data is the scratch.
};

// Defined here because the header only declares Rasterizer, which is complete from this point on.
Typeface::Typeface() = default;
Typeface::~Typeface() = default;

EFI_STATUS Typeface::Open(std::span<const uint8_t> file, RasterScratch& scratch) {
  rasterizer_ = TRY(Make<Rasterizer>());
  // The library keeps the pointer and reads tables from it later, so the file's bytes must outlive
  // the typeface too.
  if (!stbtt_InitFont(&rasterizer_->font, file.data(), 0))
    return EFI_LOAD_ERROR;
  rasterizer_->font.userdata = &scratch;
  return EFI_SUCCESS;
}

Result<Glyph> Typeface::Render(char16_t character, int32_t emPercent) {
  const stbtt_fontinfo* font = &rasterizer_->font;
  // Index 0 is the font's glyph for missing characters, so it counts as not found and is not
  // drawn.
  const int index = stbtt_FindGlyphIndex(font, character);
  if (index == 0)
    return EFI_NOT_FOUND;

  const float scale = stbtt_ScaleForMappingEmToPixels(font, static_cast<float>(emPercent) / 100);
  int advanceInFontUnits = 0;
  stbtt_GetGlyphHMetrics(font, index, &advanceInFontUnits, nullptr);
  const float exactAdvance = static_cast<float>(advanceInFontUnits) * scale;

  // Advances are whole pixels. Sharing the error between both sides keeps the spacing even.
  Glyph glyph;
  // An exact advance of 7.4 becomes 7 with a shift of -0.2; 7.6 becomes 8 with a shift of 0.2.
  glyph.advance = Floor(exactAdvance + 0.5F);
  const float shift = (static_cast<float>(glyph.advance) - exactAdvance) / 2;

  Rect& box = glyph.box;
  // The box and the bitmap must get the same scale and shift, or the outline would not fit the
  // box. A space has an empty box and thus no coverage, but keeps its advance.
  stbtt_GetGlyphBitmapBoxSubpixel(font, index, scale, scale, shift, 0, &box.left, &box.top,
                                  &box.right, &box.bottom);
  TRY(glyph.coverage.Resize(static_cast<size_t>(box.Width()) * static_cast<size_t>(box.Height())));
  // This ends the life of all earlier blocks, so typefaces that share the scratch must not draw at
  // the same time.
  static_cast<RasterScratch*>(rasterizer_->font.userdata)->FreeAll();
  stbtt_MakeGlyphBitmapSubpixel(font, glyph.coverage.data(), box.Width(), box.Height(), box.Width(),
                                scale, scale, shift, 0, index);
  return glyph;
}

}  // namespace qyx::windows
