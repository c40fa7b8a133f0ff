#include "formbrowser/consoles/graphics_splitter.h"

#include "platform/runtime/thunk.h"

namespace qyx::browser {
namespace {

using Graphics = EFI_GRAPHICS_OUTPUT_PROTOCOL;
using UgaDraw = EFI_UGA_DRAW_PROTOCOL;

// A write goes to every screen, and the last failure is its result. A read ends at the first device
// that answers.
EFI_STATUS DrawOnAll(const DeviceList<Graphics>& graphics, const DeviceList<UgaDraw>& uga,
                     auto* prior, EFI_GRAPHICS_OUTPUT_BLT_PIXEL* buffer,
                     EFI_GRAPHICS_OUTPUT_BLT_OPERATION operation, auto... geometry) {
  EFI_STATUS result = EFI_SUCCESS;
  const auto finishes = [&](auto* screen) {
    const EFI_STATUS status = screen->Blt(screen, buffer, operation, geometry...);
    if (Failed(status))
      result = status;
    return Succeeded(status) && operation == EfiBltVideoToBltBuffer;
  };
  if (std::ranges::any_of(graphics, finishes) || std::ranges::any_of(uga, finishes))
    return EFI_SUCCESS;
  if (prior != nullptr)
    finishes(prior);
  return result;
}

}  // namespace

GraphicsSplitter::GraphicsSplitter()
    : FanOut({.QueryMode = Thunk<&GraphicsSplitter::DescribeMode>,
              .SetMode = Thunk<&GraphicsSplitter::ChangeMode>,
              .Blt = Thunk<&GraphicsSplitter::Draw>,
              .Mode = &mode_}) {}

void GraphicsSplitter::MirrorMode() {
  const Graphics* leader = Leader();
  if (leader == nullptr || leader->Mode == nullptr)
    return;
  mode_ = *leader->Mode;
  if (mode_.Info != nullptr)
    info_ = *mode_.Info;
  mode_.Info = &info_;
}

EFI_STATUS GraphicsSplitter::DescribeMode(uint32_t mode, size_t* size,
                                          EFI_GRAPHICS_OUTPUT_MODE_INFORMATION** info) {
  Graphics* leader = Leader();
  if (size == nullptr || info == nullptr || mode >= mode_.MaxMode || leader == nullptr)
    return EFI_INVALID_PARAMETER;
  return leader->QueryMode(leader, mode, size, info);
}

// The engines have chosen the modes of the devices.
EFI_STATUS GraphicsSplitter::ChangeMode(uint32_t mode) {
  return prior_ != nullptr ? prior_->SetMode(prior_, mode) : EFI_UNSUPPORTED;
}

EFI_STATUS GraphicsSplitter::Draw(EFI_GRAPHICS_OUTPUT_BLT_PIXEL* buffer,
                                  EFI_GRAPHICS_OUTPUT_BLT_OPERATION operation, size_t sourceX,
                                  size_t sourceY, size_t x, size_t y, size_t width, size_t height,
                                  size_t delta) {
  if (operation >= EfiGraphicsOutputBltOperationMax)
    return EFI_INVALID_PARAMETER;
  return DrawOnAll(devices_, uga_.Devices(), prior_, buffer, operation, sourceX, sourceY, x, y,
                   width, height, delta);
}

UgaSplitter::UgaSplitter(const FanOut<Graphics>* graphics)
    : FanOut({.GetMode = Thunk<&UgaSplitter::DescribeMode>,
              .SetMode = Thunk<&UgaSplitter::RefuseMode>,
              .Blt = Thunk<&UgaSplitter::Draw>}),
      graphics_(graphics) {}

void UgaSplitter::MirrorMode() {
  if (UgaDraw* leader = Leader())
    (void)leader->GetMode(leader, &width_, &height_, &depth_, &rate_);
}

EFI_STATUS UgaSplitter::DescribeMode(uint32_t* width, uint32_t* height, uint32_t* depth,
                                     uint32_t* rate) {
  if (width == nullptr || height == nullptr || depth == nullptr || rate == nullptr)
    return EFI_INVALID_PARAMETER;
  if (devices_.empty())
    return prior_ != nullptr ? prior_->GetMode(prior_, width, height, depth, rate)
                             : EFI_UNSUPPORTED;
  *width = width_;
  *height = height_;
  *depth = depth_;
  *rate = rate_;
  return EFI_SUCCESS;
}

EFI_STATUS UgaSplitter::RefuseMode(uint32_t, uint32_t, uint32_t, uint32_t) {
  return EFI_UNSUPPORTED;
}

EFI_STATUS UgaSplitter::Draw(EFI_GRAPHICS_OUTPUT_BLT_PIXEL* buffer,
                             EFI_GRAPHICS_OUTPUT_BLT_OPERATION operation, size_t sourceX,
                             size_t sourceY, size_t x, size_t y, size_t width, size_t height,
                             size_t delta) {
  return DrawOnAll(graphics_->Devices(), devices_, prior_, buffer, operation, sourceX, sourceY, x,
                   y, width, height, delta);
}

}  // namespace qyx::browser
