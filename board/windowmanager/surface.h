// Pixels in memory and the loops that fill them. Nothing here clips: areas must lie in the
// surfaces.
#pragma once

#include "include/window_manager.h"
#include "platform/runtime/vector.h"

namespace qyx::windows {

// A view of pixels that somebody else owns.
struct Surface {
  Color* pixels = nullptr;
  int32_t width = 0;
  int32_t height = 0;

  Color* At(int32_t x, int32_t y) const { return pixels + ptrdiff_t{y} * width + x; }
  Rect Bounds() const { return {0, 0, width, height}; }
};

class PixelBuffer {
 public:
  // All pixels are 0.
  static Result<PixelBuffer> WithSize(Size size);

  Surface View() { return {pixels_.data(), size_.width, size_.height}; }

 private:
  Vector<Color> pixels_;
  Size size_{};
};

void Fill(Surface target, const Rect& area, Color color);

// `from` is the point of the source that lands on the area's top-left corner. The two may overlap.
void Copy(Surface target, const Rect& area, Surface source, Point from);

// Weighs each source pixel by its alpha.
void Blend(Surface target, const Rect& area, Surface source, Point from);

// Paints a colour through a mask of alphas, whose rows are `stride` bytes apart.
void PaintThroughMask(Surface target, const Rect& area, const uint8_t* mask, int32_t stride,
                      Color color);

}  // namespace qyx::windows
