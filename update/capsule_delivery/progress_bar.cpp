#include "update/capsule_delivery/progress_bar.h"

#include "library/image_decoding/image_decoding.h"
#include "platform/runtime/protocol.h"
#include "update/capsule_delivery/progress_fill.h"
#include "update/capsule_delivery/progress_frame.h"
#include "update/capsule_delivery/stretch.h"

namespace qyx::capsule_delivery {
namespace {

constexpr size_t LeastHeight = 30;

// The height that keeps the picture's proportions.
size_t HeightFor(size_t width, const DecodedImage& image) {
  const size_t aspectPercent = image.height != 0 ? image.width * 100 / image.height : 0;
  return std::max(aspectPercent != 0 ? width * 100 / aspectPercent : 0, LeastHeight);
}

}  // namespace

EFI_STATUS ProgressBar::UpdateProgressBar(size_t percent) {
  // More than complete would stretch the fill past the end of its frame.
  percent = std::min(percent, Complete);
  if (percent == lastPercent_)
    return EFI_SUCCESS;
  if (percent < std::exchange(lastPercent_, percent))
    (void)InitProgressDisplay();
  return DrawProgressPercent(Layer::Fill, percent);
}

EFI_STATUS ProgressBar::InitProgressDisplay() {
  if (display_ == nullptr)
    display_ = TRY(HandleProtocol<EFI_GRAPHICS_OUTPUT_PROTOCOL>(SystemTable().ConsoleOutHandle));
  return DrawProgressPercent(Layer::Frame, Complete);
}

EFI_STATUS ProgressBar::DrawProgressPercent(Layer layer, size_t percent) {
  if (display_ == nullptr)
    return EFI_UNSUPPORTED;
  const EFI_GRAPHICS_OUTPUT_MODE_INFORMATION& mode = *display_->Mode->Info;
  const size_t third = mode.HorizontalResolution / 3;
  const size_t sixth = mode.VerticalResolution / 6;
  return DrawProgressImage(layer, third, 4 * sixth, percent * third / Complete);
}

EFI_STATUS ProgressBar::DrawProgressImage(Layer layer, size_t x, size_t y, size_t width) {
  if (!IsProtocolInstalled(TgaDecoderProtocol::Guid))
    return EFI_UNSUPPORTED;
  const ByteSpan file = layer == Layer::Frame ? ProgressFrameImage : ProgressFillImage;
  const DecodedImage image = TRY(DecodeImage(ImageFormat::Tga, file));
  if (layer == Layer::Frame)
    height_ = HeightFor(width, image);
  // A fill of nothing has nothing to draw, and a transfer of no pixels is no valid one.
  if (width == 0 || height_ == 0)
    return EFI_SUCCESS;

  auto pixels = TRY(Vector<Pixel>::WithSize(width * height_));
  TRY(StretchImage(pixels, {width, height_}, image.pixels, {image.width, image.height}));
  return display_->Blt(display_, pixels.data(), EfiBltBufferToVideo, 0, 0, x, y, width, height_,
                       width * sizeof(Pixel));
}

}  // namespace qyx::capsule_delivery
