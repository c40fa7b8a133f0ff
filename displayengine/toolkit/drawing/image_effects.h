// Recoloured copies of images.
#pragma once

#include <optional>
#include <span>

#include "displayengine/toolkit/drawing/color.h"
#include "platform/runtime/result.h"
#include "platform/runtime/vector.h"
#include "platform/uefi/hii_protocols.h"

namespace qyx::canvas {

inline std::span<EFI_GRAPHICS_OUTPUT_BLT_PIXEL> PixelsOf(const EFI_IMAGE_INPUT& image) {
  return {image.Bitmap, image.Bitmap ? size_t{image.Width} * image.Height : 0};
}

// An image record with pixels of its own.
class OwnedImage {
 public:
  static Result<OwnedImage> CopyOf(const EFI_IMAGE_INPUT& image);

  EFI_IMAGE_INPUT& Record() { return record_; }
  const EFI_IMAGE_INPUT& Record() const { return record_; }

 private:
  EFI_IMAGE_INPUT record_{};
  Vector<EFI_GRAPHICS_OUTPUT_BLT_PIXEL> pixels_;
};

// EFI_INVALID_PARAMETER for an adjustment of zero.
Result<OwnedImage> HsvAdjustImage(const EFI_IMAGE_INPUT& image, HsvAdjustment adjustment);

// The image's shape in light gray (ImageStyle::Gray) or else in white (ImageStyle::Light).
Result<OwnedImage> GrayLightImage(const EFI_IMAGE_INPUT& image, uint32_t imageStyle);

// The first pixel whose alpha is not 0: the colour that stands for the whole image in a theme.
std::optional<Color> FirstVisibleColor(const EFI_IMAGE_INPUT& image);

}  // namespace qyx::canvas
