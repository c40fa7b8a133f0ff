#include "board/services/image_decoders/picture_file.h"

#include <stdlib.h>

#include <climits>

namespace qyx::board {
namespace {

void* Reallocate(void* block, size_t oldSize, size_t newSize) {
  void* larger = AllocatePool(newSize);
  if (larger != nullptr && block != nullptr) {
    memcpy(larger, block, std::min(oldSize, newSize));
    FreePool(block);
  }
  return larger;
}

}  // namespace
}  // namespace qyx::board

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_BMP
#define STBI_ONLY_GIF
#define STBI_ONLY_JPEG
#define STBI_ONLY_PNG
#define STBI_ONLY_TGA
#define STBI_NO_FAILURE_STRINGS
#define STBI_NO_LINEAR
#define STBI_NO_SIMD
#define STBI_NO_STDIO
#define STBI_NO_THREAD_LOCALS
#define STBI_MAX_DIMENSIONS 4096
#define STBI_ASSERT(condition)
#define STBI_MALLOC(size) qyx::AllocateZeroPool(size)
#define STBI_REALLOC_SIZED(block, oldSize, newSize) qyx::board::Reallocate(block, oldSize, newSize)
#define STBI_FREE(block) qyx::FreePool(block)
#define abs __builtin_abs
#include <stb_image.h>

namespace qyx::board {
namespace {

using Pixel = EFI_GRAPHICS_OUTPUT_BLT_PIXEL;

// The library takes whatever format it finds, and a decoder must take only its own.
ImageFormat FormatOf(ByteSpan file) {
  const AsciiView text{reinterpret_cast<const char*>(file.data()), file.size()};
  if (text.starts_with("BM"))
    return ImageFormat::Bmp;
  if (text.starts_with("\xFF\xD8"))
    return ImageFormat::Jpeg;
  if (text.starts_with("GIF8"))
    return ImageFormat::Gif;
  return text.starts_with("\x89PNG") ? ImageFormat::Format4 : ImageFormat::Tga;
}

}  // namespace

Result<DecodedImage> ReadPictureFile(ImageFormat format, ByteSpan file) {
  if (FormatOf(file) != format || file.size() > INT_MAX)
    return EFI_UNSUPPORTED;
  int width = 0;
  int height = 0;
  stbi_uc* rgba = stbi_load_from_memory(file.data(), static_cast<int>(file.size()), &width, &height,
                                        nullptr, sizeof(Pixel));
  if (rgba == nullptr)
    return EFI_UNSUPPORTED;

  DecodedImage image{static_cast<size_t>(width), static_cast<size_t>(height)};
  image.pixels = Vector<Pixel>::Adopt(reinterpret_cast<Pixel*>(rgba), image.width * image.height);
  for (Pixel& pixel : image.pixels)
    std::swap(pixel.Red, pixel.Blue);
  return image;
}

}  // namespace qyx::board
