#include "setuppointer/overlay/pixels.h"

#include "library/graphics/image_alpha.h"
#include "library/graphics/rectangle.h"

namespace qyx::pointer {
namespace {

// The source position that the middle of a stretched position falls on.
int32_t Unstretch(int32_t position, int32_t stretchedSize, int32_t sourceSize) {
  if (stretchedSize == sourceSize)
    return position;
  return (2 * position + 1) * (sourceSize + 1) / (2 * (stretchedSize + 1));
}

void BlendStretched(const Surface& target, const Rect& to, const Surface& image, const Rect& from) {
  const Rect visible = Intersection(to, target.bounds);
  for (int32_t y = visible.top; y < visible.bottom; ++y) {
    const int32_t sourceY = from.top + Unstretch(y - to.top, to.Height(), from.Height());
    for (int32_t x = visible.left; x < visible.right; ++x) {
      const int32_t sourceX = from.left + Unstretch(x - to.left, to.Width(), from.Width());
      if (PtInRect(image.bounds, {sourceX, sourceY}))
        BlendPixel(target.At(x, y), image.At(sourceX, sourceY));
    }
  }
}

Rect GridCell(const Rect& whole, int32_t margin, size_t column, size_t row) {
  const int32_t xs[] = {whole.left, whole.left + margin, whole.right - margin, whole.right};
  const int32_t ys[] = {whole.top, whole.top + margin, whole.bottom - margin, whole.bottom};
  return {xs[column], ys[row], xs[column + 1], ys[row + 1]};
}

}  // namespace

void BlendSurface(const Surface& target, const Surface& source) {
  const Rect common = Intersection(target.bounds, source.bounds);
  for (int32_t y = common.top; y < common.bottom; ++y) {
    for (int32_t x = common.left; x < common.right; ++x)
      BlendPixel(target.At(x, y), source.At(x, y));
  }
}

void DrawNineGrid(const Surface& target, const Rect& area, const HiiImage& image, int32_t margin) {
  const Surface source{image.Bitmap, {0, 0, image.Width, image.Height}};
  for (size_t row = 0; row < 3; ++row) {
    for (size_t column = 0; column < 3; ++column) {
      BlendStretched(target, GridCell(area, margin, column, row), source,
                     GridCell(source.bounds, margin, column, row));
    }
  }
}

Result<HiiImage> LoadImage(EFI_HII_HANDLE package, EFI_IMAGE_ID id) {
  if (package == nullptr)
    return EFI_NOT_READY;
  HiiImage image = TRY(GetHiiImage(package, id));
  TRY(FixImageAlpha(&image));
  return image;
}

}  // namespace qyx::pointer
