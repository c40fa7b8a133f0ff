#include "board/windowmanager/context.h"

#include "board/windowmanager/coordinates.h"

namespace qyx::windows {

Context::Context(GraphicsObject& bitmap) : DeviceContext{}, bitmap_(&bitmap) {
  font = &font_;
  ++bitmap.owners;
}

Context::Context(Screen& screen, const Rect& window, Vector<Rect> visibleParts)
    : DeviceContext{}, screen_(&screen), window_(window), visibleParts_(std::move(visibleParts)) {
  font = &font_;
}

Context::~Context() {
  if (bitmap_)
    bitmap_->Release();
}

GraphicsObject* Context::SelectBitmap(GraphicsObject& bitmap) {
  if (screen_)
    return nullptr;
  ++bitmap.owners;
  clip_.reset();
  GraphicsObject* previous = std::exchange(bitmap_, &bitmap);
  const bool survives = previous->isStock || previous->owners > 1;
  previous->Release();
  return survives ? previous : nullptr;
}

Surface Context::Target() const { return screen_ ? screen_->BackBuffer() : bitmap_->pixels.View(); }

Rect Context::ClipBox() const {
  const Rect bounds = screen_ ? Rect{0, 0, window_.Width(), window_.Height()} : Target().Bounds();
  return clip_ ? Intersection(bounds, *clip_) : bounds;
}

Rect Context::ToTarget(const Rect& rect) const {
  return Translated(rect, window_.left, window_.top);
}

DrawnTexts& Context::Texts() const { return screen_ ? screen_->texts : bitmap_->texts; }

void Context::ForEachPiece(const Rect& area, auto&& visit) const {
  const Rect clipped = Intersection(ToTarget(Intersection(area, ClipBox())), Target().Bounds());
  if (IsRectEmpty(clipped))
    return;
  if (!screen_) {
    visit(clipped);
    return;
  }
  for (const Rect& part : visibleParts_) {
    if (Rect piece{}; IntersectRect(piece, clipped, part))
      visit(piece);
  }
}

void Context::DrawClipped(const Rect& area, auto&& draw) {
  ForEachPiece(area, [&](const Rect& piece) {
    draw(piece);
    if (screen_)
      screen_->MarkDirty(piece);
  });
}

void Context::FillRect(const Rect& rect, Color color) {
  DrawClipped(rect, [&](const Rect& piece) {
    Fill(Target(), piece, color);
    Texts().Cover(piece);
  });
}

void Context::Outline(const Rect& rect) {
  if (rect.Width() <= 0 || rect.Height() <= 0)
    return;
  FillRect({rect.left, rect.top, rect.right, rect.top + 1}, penColor);
  FillRect({rect.left, rect.bottom - 1, rect.right, rect.bottom}, penColor);
  FillRect({rect.left, rect.top, rect.left + 1, rect.bottom}, penColor);
  FillRect({rect.right - 1, rect.top, rect.right, rect.bottom}, penColor);
}

void Context::Blit(const Rect& rect, const Context& source, Point from, BlitMode mode) {
  const Surface pixels = source.Target();
  // Where the source's first pixel would land.
  const Point origin{rect.left - from.x - source.window_.left,
                     rect.top - from.y - source.window_.top};
  const Rect available = Translated(pixels.Bounds(), origin.x, origin.y);
  const Point corner = ToTarget(available).TopLeft();
  DrawClipped(Intersection(rect, available), [&](const Rect& piece) {
    const Point start{piece.left - corner.x, piece.top - corner.y};
    const Rect from = Translated(piece, -corner.x, -corner.y);
    if (mode == BlitMode::AlphaBlend) {
      Blend(Target(), piece, pixels, start);
      Texts().CopyFrom(source.Texts(), from, corner, /*replaces=*/false);
    } else {
      Copy(Target(), piece, pixels, start);
      Texts().CopyFrom(source.Texts(), from, corner, /*replaces=*/true);
    }
  });
}

EFI_STATUS Context::DrawImage(const Rect& rect, Surface image, const Rect& part,
                              Stretcher& stretcher) {
  const Rect whole = ToTarget(rect);
  const bool unscaled = rect.Width() == part.Width() && rect.Height() == part.Height();
  EFI_STATUS status = EFI_SUCCESS;
  DrawClipped(rect, [&](const Rect& piece) {
    if (unscaled) {
      Blend(Target(), piece, image,
            {part.left + piece.left - whole.left, part.top + piece.top - whole.top});
    } else if (Succeeded(status)) {
      status = stretcher.Blend(Target(), piece, whole, image, part);
    }
  });
  return status;
}

int32_t Context::FontHeight() const { return std::clamp(font_.height, 1, LargestFontHeight); }

void Context::DrawText(Point topLeft, StringView text, GlyphCache& glyphs) {
  // No glyph reaches further out of its cell than the line is high.
  const int32_t height = FontHeight();
  const Rect clip = ClipBox();
  if (topLeft.y - height >= clip.bottom || topLeft.y + 2 * height <= clip.top)
    return;

  // One walk both draws and measures: the screen's record of the text needs all of its width,
  // also what lies past the clip, where nothing more is drawn.
  Point pen{topLeft.x, topLeft.y + BaselineOf(height)};
  bool drawing = true;
  int64_t width = 0;
  for (const char16_t character : text) {
    const Glyph& glyph = glyphs.Find(character, height);
    width += glyph.advance;
    drawing = drawing && pen.x - height < clip.right;
    if (!drawing)
      continue;
    const Rect box = Translated(glyph.box, pen.x, pen.y);
    DrawClipped(box, [&](const Rect& piece) {
      const Point corner = ToTarget(box).TopLeft();
      const int32_t skipped = (piece.top - corner.y) * box.Width() + piece.left - corner.x;
      PaintThroughMask(Target(), piece, glyph.coverage.data() + skipped, box.Width(), textColor);
    });
    pen.x += glyph.advance;
  }

  const Rect area = BoundedRect(topLeft.x, topLeft.y, Bounded(width), height);
  Rect shown{};
  ForEachPiece(area, [&](const Rect& piece) { UnionRect(shown, shown, piece); });
  Texts().Note(ToTarget(area), shown, text);
}

Size Context::MeasureText(StringView text, GlyphCache& glyphs) const {
  const int32_t height = FontHeight();
  int64_t width = 0;
  for (const char16_t character : text)
    width += glyphs.Find(character, height).advance;
  return {Bounded(width), height};
}

}  // namespace qyx::windows
