#include "board/services/image_decoders/image_decoders.h"

#include "board/services/image_decoders/picture_file.h"
#include "platform/runtime/protocol.h"

namespace qyx::board {
namespace {

using Pixel = EFI_GRAPHICS_OUTPUT_BLT_PIXEL;

constexpr uint8_t Opaque = 0xFF;

template <ImageFormat Format>
EFI_STATUS EFIAPI DecodePlain(ImageDecoder*, const uint8_t* image, size_t imageSize, Pixel** pixels,
                              size_t* pixelsSize, size_t* height, size_t* width, size_t* hasAlpha,
                              size_t*) {
  DecodedImage picture = TRY(ReadPictureFile(Format, {image, imageSize}));
  *width = picture.width;
  *height = picture.height;
  *hasAlpha =
      std::ranges::any_of(picture.pixels, [](Pixel pixel) { return pixel.Reserved != Opaque; });
  *pixelsSize = ContentOf(picture.pixels).size();
  *pixels = picture.pixels.Release();
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI DecodeGifFile(GifDecoderProtocol*, const uint8_t* image, size_t imageSize,
                                GifImage** decoded) {
  DecodedImage picture = TRY(ReadPictureFile(ImageFormat::Gif, {image, imageSize}));
  Owned<GifImage> record = TRY(Make<GifImage>());
  *record = {picture.width, picture.height, picture.pixels.Release()};
  *decoded = record.release();
  return EFI_SUCCESS;
}

void EFIAPI ReleaseGif(GifDecoderProtocol*, GifImage* decoded) {
  FreePool(decoded->pixels);
  FreePool(decoded);
}

}  // namespace

ImageDecoders::ImageDecoders()
    : bmp_{{DecodePlain<ImageFormat::Bmp>}},
      jpeg_{{DecodePlain<ImageFormat::Jpeg>}},
      png_{{DecodePlain<ImageFormat::Format4>}},
      tga_{{DecodePlain<ImageFormat::Tga>}},
      gif_{DecodeGifFile, ReleaseGif} {}

EFI_STATUS ImageDecoders::Start() {
  EFI_HANDLE handle = nullptr;
  TRY(InstallProtocol<BmpDecoderProtocol>(handle, bmp_));
  TRY(InstallProtocol<JpegDecoderProtocol>(handle, jpeg_));
  TRY(InstallProtocol<Format4DecoderProtocol>(handle, png_));
  TRY(InstallProtocol<TgaDecoderProtocol>(handle, tga_));
  return InstallProtocol<GifDecoderProtocol>(handle, gif_);
}

}  // namespace qyx::board
