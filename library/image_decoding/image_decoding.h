// Decoding a picture through the platform's decoder for its format.
#pragma once

#include "include/image_decoders.h"
#include "platform/runtime/bytes.h"

namespace qyx {

struct DecodedImage {
  size_t width = 0;
  size_t height = 0;
  Vector<EFI_GRAPHICS_OUTPUT_BLT_PIXEL> pixels;  // Top row first.
};

// EFI_UNSUPPORTED for an unknown format, EFI_NOT_FOUND without its decoder.
Result<DecodedImage> DecodeImage(ImageFormat format, ByteSpan file);

}  // namespace qyx
