// The platform's image decoders. Their pixels are pool memory, top row first, that the caller
// frees.
#pragma once

#include "platform/uefi/graphics.h"

namespace qyx {

enum class ImageFormat : uint32_t { Bmp = 0, Jpeg = 1, Gif = 3, Format4 = 4, Tga = 5 };

// The table of every decoder but that for GIF. `hasAlpha` and `reserved` must point somewhere.
struct ImageDecoder {
  EFI_STATUS(EFIAPI* Decode)(ImageDecoder* self, const uint8_t* image, size_t imageSize,
                             EFI_GRAPHICS_OUTPUT_BLT_PIXEL** pixels, size_t* pixelsSize,
                             size_t* height, size_t* width, size_t* hasAlpha, size_t* reserved);
};

struct TgaDecoderProtocol : ImageDecoder {
  static constexpr EFI_GUID Guid = "d7b3a214-29b0-499e-a7dd-7353b16620bb"_guid;
};

// The GUIDs below, and the GIF decoder's layout, are placeholders for those of the platform.

struct BmpDecoderProtocol : ImageDecoder {
  static constexpr EFI_GUID Guid = "3e5c1a70-94d2-4b86-8f3b-6a07d1c9e254"_guid;
};

struct JpegDecoderProtocol : ImageDecoder {
  static constexpr EFI_GUID Guid = "b8247f1d-5c03-49ea-a671-0d92e4f8c35b"_guid;
};

struct Format4DecoderProtocol : ImageDecoder {
  static constexpr EFI_GUID Guid = "6ad093e2-17bf-4c45-92d8-f35e8b0a41c7"_guid;
};

struct GifImage {
  size_t width;
  size_t height;
  EFI_GRAPHICS_OUTPUT_BLT_PIXEL* pixels;  // The first frame. They go with the record.
};

struct GifDecoderProtocol {
  static constexpr EFI_GUID Guid = "f1794bc6-e82a-4d30-b5c4-29a6073d8e1f"_guid;

  EFI_STATUS(EFIAPI* Decode)(GifDecoderProtocol* self, const uint8_t* image, size_t imageSize,
                             GifImage** decoded);
  void(EFIAPI* Release)(GifDecoderProtocol* self, GifImage* decoded);
};

}  // namespace qyx
