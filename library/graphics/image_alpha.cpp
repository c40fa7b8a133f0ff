#include "library/graphics/image_alpha.h"

#include <span>

namespace qyx {

EFI_STATUS FixImageAlpha(EFI_IMAGE_INPUT* image) {
  if (!image || !image->Bitmap)
    return EFI_INVALID_PARAMETER;
  if (image->Flags & ImageAlphaFixed)
    return EFI_SUCCESS;

  const bool zeroIsTransparent = image->Flags & EFI_IMAGE_TRANSPARENT;
  for (auto& pixel : std::span{image->Bitmap, size_t{image->Width} * image->Height}) {
    if (!zeroIsTransparent || pixel != EFI_GRAPHICS_OUTPUT_BLT_PIXEL{})
      pixel.Reserved = 0xFF;
  }
  image->Flags = ImageAlphaFixed;
  return EFI_SUCCESS;
}

}  // namespace qyx
