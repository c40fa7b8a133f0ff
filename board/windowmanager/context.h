// A device context: drawing with an origin and a clip, on a bitmap or on the screen.
#pragma once

#include <optional>

#include "board/windowmanager/glyph_cache.h"
#include "board/windowmanager/graphics_object.h"
#include "board/windowmanager/screen.h"
#include "board/windowmanager/stretcher.h"
#include "platform/runtime/guard.h"
#include "platform/runtime/string.h"

namespace qyx::windows {

// Rectangles and points are in the context's own coordinates.
class Context : public DeviceContext, Pinned {
 public:
  // Draws on the bitmap that is selected into it.
  explicit Context(GraphicsObject& bitmap);
  // Draws on the parts of a window that show. Both are in screen coordinates.
  Context(Screen& screen, const Rect& window, Vector<Rect> visibleParts);
  ~Context();

  // Answers the previous bitmap, or null if that was deleted or this is a window's context.
  GraphicsObject* SelectBitmap(GraphicsObject& bitmap);
  Surface Target() const;

  void SetClip(std::optional<Rect> clip) { clip_ = clip; }
  Rect ClipBox() const;

  void FillRect(const Rect& rect, Color color);
  void Outline(const Rect& rect);
  void Blit(const Rect& rect, const Context& source, Point from, BlitMode mode);
  EFI_STATUS DrawImage(const Rect& rect, Surface image, const Rect& part, Stretcher& stretcher);
  void DrawText(Point topLeft, StringView text, GlyphCache& glyphs);
  Size MeasureText(StringView text, GlyphCache& glyphs) const;

  // The texts on what this context draws on.
  DrawnTexts& Texts() const;

  Color textColor = OpaqueAlpha;
  Color penColor = OpaqueAlpha;

 private:
  // Calls `draw` with each piece of the area that may be drawn on, in the target's coordinates.
  void DrawClipped(const Rect& area, auto&& draw);
  // The same pieces, for what draws nothing.
  void ForEachPiece(const Rect& area, auto&& visit) const;
  Rect ToTarget(const Rect& rect) const;
  int32_t FontHeight() const;

  Font font_{.reserved = {}, .height = 19};
  std::optional<Rect> clip_;
  GraphicsObject* bitmap_ = nullptr;

  Screen* screen_ = nullptr;
  Rect window_{};
  Vector<Rect> visibleParts_;
};

}  // namespace qyx::windows
