// The platform's image decoders. Pixels come top row first, in a pool block that the caller frees.
//
// Only the TGA decoder's GUID is known from the laptop. Set the others to the platform's.
#pragma once

#include "platform/uefi/graphics.h"

namespace qyx {

template <typename Protocol>
using DecodeImageFunction = EFI_STATUS(EFIAPI*)(Protocol* self, const uint8_t* image,
                                                size_t imageSize,
                                                EFI_GRAPHICS_OUTPUT_BLT_PIXEL** pixels,
                                                size_t* pixelBytes, size_t* height, size_t* width);

struct BmpDecoderProtocol {
  static constexpr EFI_GUID Guid = "c3f1a6d8-52b7-4e09-9d44-7a18e6b03f25"_guid;

  DecodeImageFunction<BmpDecoderProtocol> Decode;
};

struct JpegDecoderProtocol {
  static constexpr EFI_GUID Guid = "6e0d94b2-c87a-4153-b2f6-d95c30a7481e"_guid;

  DecodeImageFunction<JpegDecoderProtocol> Decode;
};

struct Format4DecoderProtocol {
  static constexpr EFI_GUID Guid = "91b85c07-3ad4-4f6e-8e21-0c64f7d2a9b3"_guid;

  DecodeImageFunction<Format4DecoderProtocol> Decode;
};

struct TgaDecoderProtocol {
  static constexpr EFI_GUID Guid = "d7b3a214-29b0-499e-a7dd-7353b16620bb"_guid;

  // No driver uses the last two outputs. Give each room for a word.
  EFI_STATUS(EFIAPI* Decode)(TgaDecoderProtocol* self, const uint8_t* image, size_t imageSize,
                             EFI_GRAPHICS_OUTPUT_BLT_PIXEL** pixels, size_t* pixelBytes,
                             size_t* height, size_t* width, size_t* unused1, size_t* unused2);
};

struct DecodedGif {
  uint32_t width;
  uint32_t height;
  EFI_GRAPHICS_OUTPUT_BLT_PIXEL* pixels;
};

struct GifDecoderProtocol {
  static constexpr EFI_GUID Guid = "2a47e3c9-f015-4b8d-a6c3-5be9187d04f6"_guid;

  // The record and its pixels stay the decoder's, until Release.
  EFI_STATUS(EFIAPI* Decode)(GifDecoderProtocol* self, const uint8_t* image, size_t imageSize,
                             DecodedGif** decoded);
  EFI_STATUS(EFIAPI* Release)(GifDecoderProtocol* self, DecodedGif* decoded);
};

}  // namespace qyx
