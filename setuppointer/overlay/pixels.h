// Pixels with an alpha byte, and pictures made of them.
#pragma once

#include "include/setup_pointer.h"
#include "platform/runtime/hii.h"

namespace qyx::pointer {

using Pixel = EFI_GRAPHICS_OUTPUT_BLT_PIXEL;

// Pixels that somebody else owns, with the coordinates that they cover. Rows have no padding.
struct Surface {
  Pixel* pixels;
  Rect bounds;

  Pixel& At(int32_t x, int32_t y) const {
    return pixels[ptrdiff_t{y - bounds.top} * bounds.Width() + (x - bounds.left)];
  }
};

inline Surface SurfaceOf(const OverlayRecord& overlay) {
  return {overlay.pixels, overlay.rectangle};
}

// Lays `source` over `destination`.
inline void BlendPixel(Pixel& destination, Pixel source) {
  constexpr uint8_t Opaque = 0xFF;
  if (source.Reserved == Opaque) {
    destination = source;
    return;
  }
  auto mix = [weight = source.Reserved + 1](uint8_t& under, uint8_t over) {
    under = static_cast<uint8_t>(under + ((over - under) * weight >> 8));
  };
  if (source.Reserved != 0) {
    mix(destination.Blue, source.Blue);
    mix(destination.Green, source.Green);
    mix(destination.Red, source.Red);
  }
  mix(destination.Reserved, Opaque);
}

// Blends what of `source` lies on `target`.
void BlendSurface(const Surface& target, const Surface& source);

// Stretches the image over `area`, but for a margin that keeps its width. Clips to the target.
void DrawNineGrid(const Surface& target, const Rect& area, const HiiImage& image, int32_t margin);

// An image of our own package, with its alpha filled in.
Result<HiiImage> LoadImage(EFI_HII_HANDLE package, EFI_IMAGE_ID id);

}  // namespace qyx::pointer
