// Stretches the middle of a picture and keeps its edges as they are.
#pragma once

#include <span>

#include "platform/uefi/graphics.h"

namespace qyx::capsule_delivery {

using Pixel = EFI_GRAPHICS_OUTPUT_BLT_PIXEL;

struct Extent {
  size_t width;
  size_t height;
};

// EFI_INVALID_PARAMETER without pixels, EFI_BUFFER_TOO_SMALL for fewer than the extent has. The
// reserved bytes of the destination are left alone.
EFI_STATUS StretchImage(std::span<Pixel> destination, Extent to, std::span<const Pixel> source,
                        Extent from);

}  // namespace qyx::capsule_delivery
