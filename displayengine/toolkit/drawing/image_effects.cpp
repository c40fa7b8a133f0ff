#include "displayengine/toolkit/drawing/image_effects.h"

#include "displayengine/toolkit/drawing/image_drawing.h"

namespace qyx::canvas {

Result<OwnedImage> OwnedImage::CopyOf(const EFI_IMAGE_INPUT& image) {
  if (PixelsOf(image).empty())
    return EFI_INVALID_PARAMETER;
  OwnedImage copy;
  TRY(copy.pixels_.AppendAll(PixelsOf(image)));
  copy.record_ = image;
  copy.record_.Bitmap = copy.pixels_.data();
  return copy;
}

Result<OwnedImage> HsvAdjustImage(const EFI_IMAGE_INPUT& image, HsvAdjustment adjustment) {
  if (adjustment.IsZero())
    return EFI_INVALID_PARAMETER;
  OwnedImage copy = TRY(OwnedImage::CopyOf(image));
  for (auto& pixel : PixelsOf(copy.Record())) {
    const uint8_t alpha = pixel.Reserved;
    pixel = PixelOf(alpha == 0 ? 0 : HsvToRgb(RgbToHsv(ColorOf(pixel)) + adjustment));
    pixel.Reserved = alpha;
  }
  return copy;
}

Result<OwnedImage> GrayLightImage(const EFI_IMAGE_INPUT& image, uint32_t imageStyle) {
  constexpr Color Gray = 0xD6D6D6;
  constexpr Color Light = 0xFFFFFF;
  const Color color = imageStyle & ImageStyle::Gray ? Gray : Light;
  OwnedImage copy = TRY(OwnedImage::CopyOf(image));
  for (auto& pixel : PixelsOf(copy.Record()))
    pixel = PixelOf((ColorOf(pixel) & AlphaMask) | color);
  return copy;
}

std::optional<Color> FirstVisibleColor(const EFI_IMAGE_INPUT& image) {
  for (const auto& pixel : PixelsOf(image)) {
    if (pixel.Reserved != 0)
      return ColorOf(pixel);
  }
  return std::nullopt;
}

}  // namespace qyx::canvas
