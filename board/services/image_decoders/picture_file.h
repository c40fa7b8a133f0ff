// Picture files, read with stb_image. A GIF file takes 35 KB of stack.
#pragma once

#include "library/image_decoding/image_decoding.h"

namespace qyx::board {

// EFI_UNSUPPORTED for a file that is damaged, of another format, or larger than any screen.
Result<DecodedImage> ReadPictureFile(ImageFormat format, ByteSpan file);

}  // namespace qyx::board
