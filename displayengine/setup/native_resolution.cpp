#include "displayengine/setup/native_resolution.h"

#include "include/badging.h"
#include "include/image_decoders.h"
#include "platform/runtime/bytes.h"
#include "platform/runtime/protocol.h"

namespace qyx::canvas {
namespace {

template <typename Decoder>
Result<Resolution> MeasureWith(ByteSpan image) {
  Decoder* decoder = TRY(LocateProtocol<Decoder>());
  EFI_GRAPHICS_OUTPUT_BLT_PIXEL* pixels = nullptr;
  size_t pixelBytes = 0;
  size_t height = 0;
  size_t width = 0;
  size_t hasAlpha = 0;
  size_t reserved = 0;
  TRY(decoder->Decode(decoder, image.data(), image.size(), &pixels, &pixelBytes, &height, &width,
                      &hasAlpha, &reserved));
  FreePool(pixels);
  return Resolution{static_cast<uint32_t>(width), static_cast<uint32_t>(height)};
}

Result<Resolution> MeasureGif(ByteSpan image) {
  auto* decoder = TRY(LocateProtocol<GifDecoderProtocol>());
  GifImage* decoded = nullptr;
  TRY(decoder->Decode(decoder, image.data(), image.size(), &decoded));
  const Resolution size{static_cast<uint32_t>(decoded->width),
                        static_cast<uint32_t>(decoded->height)};
  decoder->Release(decoder, decoded);
  return size;
}

Result<Resolution> Measure(ImageFormat format, ByteSpan image) {
  switch (format) {
    case ImageFormat::Bmp:
      return MeasureWith<BmpDecoderProtocol>(image);
    case ImageFormat::Jpeg:
      return MeasureWith<JpegDecoderProtocol>(image);
    case ImageFormat::Gif:
      return MeasureGif(image);
    case ImageFormat::Format4:
      return MeasureWith<Format4DecoderProtocol>(image);
    case ImageFormat::Tga:
      return MeasureWith<TgaDecoderProtocol>(image);
  }
  return EFI_UNSUPPORTED;
}

bool HasPlaceFor(BadgingProtocol& badging, Resolution size) {
  uint64_t x = 0;
  uint64_t y = 0;
  return badging.GetPosition(&badging, LogoType::Type0, size.width, size.height, &x, &y);
}

}  // namespace

Result<Resolution> GetNativePanelResolution() {
  auto* badging = FindProtocol<BadgingProtocol>();
  const EFI_HANDLE console = SystemTable().ConsoleOutHandle;
  if (badging == nullptr || console == nullptr ||
      FindProtocol<EFI_GRAPHICS_OUTPUT_PROTOCOL>(console) == nullptr)
    return EFI_UNSUPPORTED;

  for (uint32_t instance = 0;;) {
    const LogoType type = LogoType::Type0;
    ImageFormat format{};
    uint8_t* data = nullptr;
    size_t dataSize = 0;
    LogoAttribute attribute{};
    size_t x = 0;
    size_t y = 0;
    TRY(badging->GetImage(badging, &instance, &type, &format, &data, &dataSize, &attribute, &x,
                          &y));
    const Bytes image = Bytes::Adopt(data, dataSize);
    if (const Result<Resolution> size = Measure(format, image);
        size && HasPlaceFor(*badging, *size))
      return *size;
  }
}

}  // namespace qyx::canvas
