#include "library/image_decoding/image_decoding.h"

#include "platform/runtime/guard.h"
#include "platform/runtime/protocol.h"

namespace qyx {
namespace {

using Pixels = Vector<EFI_GRAPHICS_OUTPUT_BLT_PIXEL>;

Result<DecodedImage> DecodeWith(const EFI_GUID& protocol, ByteSpan file) {
  auto* decoder = static_cast<ImageDecoder*>(TRY(LocateProtocol(protocol)));
  DecodedImage image;
  EFI_GRAPHICS_OUTPUT_BLT_PIXEL* pixels = nullptr;
  size_t size = 0;
  size_t hasAlpha = 0;
  size_t reserved = 0;
  TRY(decoder->Decode(decoder, file.data(), file.size(), &pixels, &size, &image.height,
                      &image.width, &hasAlpha, &reserved));
  image.pixels = Pixels::Adopt(pixels, size / sizeof *pixels);
  if (image.width == 0 || image.pixels.size() / image.width < image.height)
    return EFI_BAD_BUFFER_SIZE;
  return image;
}

Result<DecodedImage> DecodeGif(ByteSpan file) {
  auto* decoder = TRY(LocateProtocol<GifDecoderProtocol>());
  GifImage* gif = nullptr;
  TRY(decoder->Decode(decoder, file.data(), file.size(), &gif));
  const ScopeExit release{[&] { decoder->Release(decoder, gif); }};
  Pixels pixels = TRY(Pixels::From({gif->pixels, gif->width * gif->height}));
  return DecodedImage{gif->width, gif->height, std::move(pixels)};
}

}  // namespace

Result<DecodedImage> DecodeImage(ImageFormat format, ByteSpan file) {
  switch (format) {
    case ImageFormat::Bmp:
      return DecodeWith(BmpDecoderProtocol::Guid, file);
    case ImageFormat::Jpeg:
      return DecodeWith(JpegDecoderProtocol::Guid, file);
    case ImageFormat::Gif:
      return DecodeGif(file);
    case ImageFormat::Format4:
      return DecodeWith(Format4DecoderProtocol::Guid, file);
    case ImageFormat::Tga:
      return DecodeWith(TgaDecoderProtocol::Guid, file);
  }
  return EFI_UNSUPPORTED;
}

}  // namespace qyx
