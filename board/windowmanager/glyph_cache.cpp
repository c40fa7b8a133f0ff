#include "board/windowmanager/glyph_cache.h"

#include "board/windowmanager/chinese_font.h"
#include "board/windowmanager/latin_font.h"
#include "library/graphics/rectangle.h"
#include "platform/runtime/bits.h"

namespace qyx::windows {
namespace {

// At this share of the line's height, accents and descenders stay inside the line.
constexpr int32_t EmPercentOfHeight = 86;

constexpr size_t MostCoverageBytes = 4 * MiB;

// In HII strings these two switch between narrow and wide glyphs.
constexpr char16_t NarrowGlyphs = 0xFFF0;
constexpr char16_t WideGlyphs = 0xFFF1;

bool HasNoWidth(char16_t character) {
  return character < u' ' || character == NarrowGlyphs || character == WideGlyphs;
}

Result<Glyph> MissingGlyphBox(int32_t height) {
  const int32_t stroke = std::max(height / 16, 1);
  const Size size{std::max(height * 45 / 100, 3), std::max(height * 62 / 100, 3)};
  const Rect hole{stroke, stroke, size.width - stroke, size.height - stroke};

  Glyph glyph;
  glyph.advance = size.width + 2 * stroke;
  glyph.box = RectAt({stroke, -size.height}, size);
  for (int32_t y = 0; y < size.height; ++y) {
    for (int32_t x = 0; x < size.width; ++x)
      TRY(glyph.coverage.Append(PtInRect(hole, {x, y}) ? 0 : 0xFF));
  }
  return glyph;
}

}  // namespace

EFI_STATUS GlyphCache::Open() {
  scratch_ = TRY(Make<RasterScratch>());
  TRY(typefaces_[0].Open(LatinFont, *scratch_));
  return typefaces_[1].Open(ChineseFont, *scratch_);
}

const Glyph& GlyphCache::Find(char16_t character, int32_t height) {
  if (HasNoWidth(character))
    return blank_;
  const uint32_t key = static_cast<uint32_t>(height) << 16 | character;
  if (const Slot& slot = SlotFor(key); slot.key == key)
    return slot.glyph;

  auto glyph = Render(character, height);
  if (!glyph)
    return blank_;
  // A screen needs far less than the cache holds, so starting afresh is as good as any eviction.
  if (glyphCount_ >= slots_.size() * 3 / 4 || coverageSize_ >= MostCoverageBytes)
    Clear();
  ++glyphCount_;
  coverageSize_ += glyph->coverage.size();
  Slot& slot = SlotFor(key);
  slot = {key, *std::move(glyph)};
  return slot.glyph;
}

void GlyphCache::Clear() {
  // A free slot holds nothing: only those in use are written.
  for (Slot& slot : slots_) {
    if (slot.key != 0)
      slot = {};
  }
  glyphCount_ = 0;
  coverageSize_ = 0;
}

// The slot that holds the key, or the free one where it belongs.
GlyphCache::Slot& GlyphCache::SlotFor(uint32_t key) {
  constexpr uint64_t GoldenRatio = 0x9E3779B9;
  size_t index = static_cast<uint32_t>(key * GoldenRatio) >> (32 - SlotBits);
  while (slots_[index].key != key && slots_[index].key != 0)
    index = (index + 1) % slots_.size();
  return slots_[index];
}

Result<Glyph> GlyphCache::Render(char16_t character, int32_t height) {
  for (Typeface& typeface : typefaces_) {
    auto glyph = typeface.Render(character, height * EmPercentOfHeight);
    if (glyph.Status() != EFI_NOT_FOUND)
      return glyph;
  }
  return MissingGlyphBox(height);
}

}  // namespace qyx::windows
