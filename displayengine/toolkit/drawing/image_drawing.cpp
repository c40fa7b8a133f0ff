#include "displayengine/toolkit/drawing/image_drawing.h"

#include <array>

#include "displayengine/toolkit/drawing/image_effects.h"
#include "displayengine/toolkit/drawing/window_system.h"
#include "library/graphics/rectangle.h"
#include "platform/runtime/guard.h"

namespace qyx::canvas {
namespace {

void DrawPart(DeviceContext* context, const Rect& rect, ImageObject& image, const Rect& part) {
  if (rect.Width() <= 0 || rect.Height() <= 0 || part.Width() <= 0 || part.Height() <= 0)
    return;
  WindowManager().StretchDrawImage(context, rect.left, rect.top, rect.Width(), rect.Height(),
                                   part.left, part.top, part.Width(), part.Height(), &image);
}

// Centres the image along one axis: moves `start` in, or answers how much to crop off that side.
int32_t Center(int32_t& start, int32_t end, int32_t imageLength) {
  if (imageLength >= end - start)
    return (imageLength - (end - start)) / 2;
  start = (start + end - imageLength) / 2;
  return 0;
}

// The four lines that divide one axis of a nine-grid.
std::array<int32_t, 4> GridLines(int32_t start, int32_t end, int32_t nearInset, int32_t farInset) {
  constexpr int32_t LongestImageSide = UINT16_MAX;
  return {start, start + std::clamp(nearInset, 0, LongestImageSide),
          end - std::clamp(farInset, 0, LongestImageSide), end};
}

EFI_STATUS DrawPixels(DeviceContext* context, Rect rect, const Rect& insets,
                      const EFI_IMAGE_INPUT& pixels, uint32_t imageStyle) {
  ImageObject* image = WindowManager().CreateImage(&pixels);
  if (image == nullptr)
    return EFI_OUT_OF_RESOURCES;
  const ScopeExit release{[&] { image->Release(image); }};

  Size size{rect.Width(), rect.Height()};
  Rect part{0, 0, image->width, image->height};
  if (!(imageStyle & ImageStyle::Stretch)) {
    size = {std::min(size.width, image->width), std::min(size.height, image->height)};
    Point cropped{};
    if (imageStyle & ImageStyle::CenterHorizontally)
      cropped.x = Center(rect.left, rect.right, image->width);
    if (imageStyle & ImageStyle::CenterVertically)
      cropped.y = Center(rect.top, rect.bottom, image->height);
    part = RectAt(cropped, size);
  }

  if (insets != Rect{})
    DrawNineGrid(context, rect, insets, *image);
  else
    DrawPart(context, RectAt(rect.TopLeft(), size), *image, part);
  return EFI_SUCCESS;
}

}  // namespace

void FillRectColor(DeviceContext* context, const Rect& rect, Color color) {
  WindowManager().FillRect(context, &rect, color);
}

EFI_STATUS DrawImageEx(DeviceContext* context, Rect rect, const Rect& insets,
                       const EFI_IMAGE_INPUT* image, uint32_t imageStyle,
                       HsvAdjustment adjustment) {
  if (image == nullptr)
    return EFI_INVALID_PARAMETER;
  if (adjustment.IsZero() && !(imageStyle & (ImageStyle::Gray | ImageStyle::Light)))
    return DrawPixels(context, rect, insets, *image, imageStyle);

  const OwnedImage recolored = TRY(adjustment.IsZero() ? GrayLightImage(*image, imageStyle)
                                                       : HsvAdjustImage(*image, adjustment));
  return DrawPixels(context, rect, insets, recolored.Record(), imageStyle);
}

void DrawNineGrid(DeviceContext* context, const Rect& rect, const Rect& insets,
                  ImageObject& image) {
  const auto x = GridLines(rect.left, rect.right, insets.left, insets.right);
  const auto y = GridLines(rect.top, rect.bottom, insets.top, insets.bottom);
  const auto imageX = GridLines(0, image.width, insets.left, insets.right);
  const auto imageY = GridLines(0, image.height, insets.top, insets.bottom);
  for (size_t row = 0; row < 3; ++row) {
    for (size_t column = 0; column < 3; ++column) {
      DrawPart(context, {x[column], y[row], x[column + 1], y[row + 1]}, image,
               {imageX[column], imageY[row], imageX[column + 1], imageY[row + 1]});
    }
  }
}

}  // namespace qyx::canvas
