#include "displayengine/setup/native_resolution.h"

#include "include/badging.h"
#include "library/image_decoding/image_decoding.h"
#include "platform/runtime/bytes.h"
#include "platform/runtime/protocol.h"

namespace qyx::canvas {
namespace {

Result<Resolution> Measure(ImageFormat format, ByteSpan image) {
  const DecodedImage decoded = TRY(DecodeImage(format, image));
  return Resolution{static_cast<uint32_t>(decoded.width), static_cast<uint32_t>(decoded.height)};
}

bool HasPlaceFor(BadgingProtocol& badging, Resolution size) {
  uint64_t x = 0;
  uint64_t y = 0;
  return badging.GetPosition(&badging, LogoType::Type0, size.width, size.height, &x, &y);
}

}  // namespace

Result<Resolution> GetNativePanelResolution() {
  auto* badging = FindProtocol<BadgingProtocol>();
  EFI_HANDLE console = SystemTable().ConsoleOutHandle;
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
