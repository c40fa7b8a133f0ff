#include "tests/support/fake_graphics.h"

#include <cstring>

#include "platform/runtime/thunk.h"
#include "tests/support/test_bed.h"

namespace qyx::test {

namespace {

// The last display's frame buffer, for the next: fresh pages for every one cost a fuzz input more
// than all its drawing.
std::vector<FakeGraphics::Pixel>& SpareFrame() {
  static std::vector<FakeGraphics::Pixel> spare;
  return spare;
}

}  // namespace

FakeGraphics::FakeGraphics(std::vector<Resolution> modes, EFI_HANDLE onHandle)
    : EFI_GRAPHICS_OUTPUT_PROTOCOL{Thunk<&FakeGraphics::DoQueryMode>,
                                   Thunk<&FakeGraphics::DoSetMode>, Thunk<&FakeGraphics::DoBlt>,
                                   &mode_},
      modes_(std::move(modes)) {
  SwitchTo(0);
  handle = Bed().protocols.Install<EFI_GRAPHICS_OUTPUT_PROTOCOL>(*this, onHandle);
}

FakeGraphics::~FakeGraphics() { SpareFrame() = std::move(frame); }

size_t FakeGraphics::PixelsWritten() const {
  size_t pixels = 0;
  for (const Transfer& transfer : transfers) {
    if (transfer.operation != EfiBltVideoToBltBuffer)
      pixels += transfer.width * transfer.height;
  }
  return pixels;
}

EFI_GRAPHICS_OUTPUT_MODE_INFORMATION FakeGraphics::Describe(uint32_t number) const {
  const auto [width, height] = modes_[number];
  return {0, width, height, PixelBlueGreenRedReserved8BitPerColor, {}, width};
}

void FakeGraphics::SwitchTo(uint32_t number) {
  information_ = Describe(number);
  // Only a buffer of just the size is taken over, so that the sanitizer still sees a driver that
  // writes past the end of the frame.
  const size_t pixels = Width() * Height();
  if (frame.capacity() != pixels && SpareFrame().capacity() == pixels)
    frame = std::exchange(SpareFrame(), {});
  if (frame.capacity() == pixels) {
    // Cleared at once: under the sanitizers, a store of each pixel took longer than the rest of
    // making a display.
    frame.resize(pixels);
    std::memset(frame.data(), 0, pixels * sizeof(Pixel));
  } else
    frame = std::vector<Pixel>(pixels);
  mode_ = {static_cast<uint32_t>(modes_.size()),
           number,
           &information_,
           sizeof(information_),
           AddressOf(frame.data()),
           frame.size() * sizeof(Pixel)};
}

EFI_STATUS FakeGraphics::DoQueryMode(uint32_t number, size_t* size,
                                     EFI_GRAPHICS_OUTPUT_MODE_INFORMATION** information) {
  TRY(EnterProtocol("QueryMode"));
  if (number >= modes_.size() || !size || !information)
    return EFI_INVALID_PARAMETER;
  const auto described = Describe(number);
  *size = sizeof(described);
  *information = static_cast<EFI_GRAPHICS_OUTPUT_MODE_INFORMATION*>(
      Bed().memory.CopyToPool(&described, *size));
  return *information ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES;
}

EFI_STATUS FakeGraphics::DoSetMode(uint32_t number) {
  TRY(EnterProtocol("SetMode"));
  if (number >= modes_.size())
    return EFI_UNSUPPORTED;
  SwitchTo(number);
  return EFI_SUCCESS;
}

EFI_STATUS FakeGraphics::DoBlt(Pixel* buffer, EFI_GRAPHICS_OUTPUT_BLT_OPERATION operation,
                               size_t sourceX, size_t sourceY, size_t x, size_t y, size_t width,
                               size_t height, size_t delta) {
  TRY(EnterProtocol("Blt"));
  auto onScreen = [&](size_t left, size_t top) {
    return FitsIn(left, width, Width()) && FitsIn(top, height, Height());
  };
  const bool readsScreen = operation == EfiBltVideoToBltBuffer || operation == EfiBltVideoToVideo;
  const bool writesScreen = operation != EfiBltVideoToBltBuffer;
  if (operation >= EfiGraphicsOutputBltOperationMax || width == 0 || height == 0 ||
      (!buffer && operation != EfiBltVideoToVideo))
    return EFI_INVALID_PARAMETER;
  if ((readsScreen && !onScreen(sourceX, sourceY)) || (writesScreen && !onScreen(x, y)))
    return EFI_INVALID_PARAMETER;
  transfers.push_back(
      {operation, writesScreen ? x : sourceX, writesScreen ? y : sourceY, width, height});

  const size_t stride = delta != 0 ? delta / sizeof(Pixel) : width;
  // Whole rows that lie end to end at both places are one run, as a frame buffer takes them.
  const bool buffered = operation == EfiBltBufferToVideo || operation == EfiBltVideoToBltBuffer;
  const bool oneRun = width == Width() && (!buffered || stride == width);
  const size_t runs = oneRun ? 1 : height;
  const size_t run = oneRun ? width * height : width;
  for (size_t i = 0; i < runs; ++i) {
    // Moving down within the screen starts at the bottom.
    const size_t row = y > sourceY ? runs - 1 - i : i;
    Pixel* to = writesScreen ? &At(x, y + row) : buffer + (y + row) * stride + x;
    if (operation == EfiBltVideoFill) {
      std::fill_n(to, run, *buffer);
      continue;
    }
    const Pixel* from =
        readsScreen ? &At(sourceX, sourceY + row) : buffer + (sourceY + row) * stride + sourceX;
    // Only a move within the screen can overlap, and the sanitizer's move is a slow one.
    if (operation == EfiBltVideoToVideo)
      std::memmove(to, from, run * sizeof(Pixel));
    else
      std::memcpy(to, from, run * sizeof(Pixel));
  }
  return EFI_SUCCESS;
}

}  // namespace qyx::test
