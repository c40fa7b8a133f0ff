#include "board/windowmanager/surface.h"

#include <algorithm>

#include "board/windowmanager/pixel.h"

namespace qyx::windows {

Result<PixelBuffer> PixelBuffer::WithSize(Size size) {
  constexpr int32_t LongestSide = 16384;
  if (size.width <= 0 || size.height <= 0 || size.width > LongestSide || size.height > LongestSide)
    return EFI_INVALID_PARAMETER;
  PixelBuffer buffer;
  TRY(buffer.pixels_.Resize(static_cast<size_t>(size.width) * static_cast<size_t>(size.height)));
  buffer.size_ = size;
  return buffer;
}

void Fill(Surface target, const Rect& area, Color color) {
  const int32_t width = area.Width();
  if (width <= 0)
    return;
  // Opaque white and clear black, the colours of most fills, have four equal bytes, which a
  // byte fill writes as they are, and faster than a loop of pixels (much faster under the address
  // sanitizer, which checks each store of the loop).
  if (const auto byte = static_cast<uint8_t>(color); color == byte * 0x01010101u) {
    for (int32_t y = area.top; y < area.bottom; ++y)
      __builtin_memset(target.At(area.left, y), byte, static_cast<size_t>(width) * sizeof color);
    return;
  }
  for (int32_t y = area.top; y < area.bottom; ++y)
    std::fill_n(target.At(area.left, y), width, color);
}

void Copy(Surface target, const Rect& area, Surface source, Point from) {
  const size_t rowSize = static_cast<size_t>(area.Width()) * sizeof(Color);
  // Two surfaces never share pixels, so a copy between them (from a back buffer, mostly) needs none
  // of a move's care, which the address sanitizer makes costly.
  if (target.pixels != source.pixels) {
    for (int32_t row = 0; row < area.Height(); ++row)
      __builtin_memcpy(target.At(area.left, area.top + row), source.At(from.x, from.y + row),
                       rowSize);
    return;
  }
  const bool bottomUp = area.top > from.y;
  for (int32_t done = 0; done < area.Height(); ++done) {
    const int32_t row = bottomUp ? area.Height() - 1 - done : done;
    __builtin_memmove(target.At(area.left, area.top + row), source.At(from.x, from.y + row),
                      rowSize);
  }
}

void Blend(Surface target, const Rect& area, Surface source, Point from) {
  const int32_t width = area.Width();
  for (int32_t row = 0; row < area.Height(); ++row) {
    Color* below = target.At(area.left, area.top + row);
    const Color* above = source.At(from.x, from.y + row);
    for (int32_t x = 0; x < width; ++x) {
      const Color color = above[x];
      if (color >= OpaqueAlpha)
        below[x] = color;
      else if (AlphaOf(color) != 0)
        below[x] = Mix(below[x], Spread(color | OpaqueAlpha), AlphaOf(color));
    }
  }
}

void PaintThroughMask(Surface target, const Rect& area, const uint8_t* mask, int32_t stride,
                      Color color) {
  const WidePixel ink = Spread(color | OpaqueAlpha);
  const int32_t width = area.Width();
  for (int32_t row = 0; row < area.Height(); ++row) {
    Color* below = target.At(area.left, area.top + row);
    const uint8_t* alphas = mask + ptrdiff_t{row} * stride;
    for (int32_t x = 0; x < width; ++x) {
      if (alphas[x] != 0)
        below[x] = Mix(below[x], ink, alphas[x]);
    }
  }
}

}  // namespace qyx::windows
