// A display: the graphics output protocol over a frame buffer that a test can look at.
#pragma once

#include <vector>

#include "platform/runtime/guard.h"
#include "platform/uefi/graphics.h"

namespace qyx::test {

class FakeGraphics : public EFI_GRAPHICS_OUTPUT_PROTOCOL, Pinned {
 public:
  using Pixel = EFI_GRAPHICS_OUTPUT_BLT_PIXEL;
  struct Resolution {
    uint32_t width;
    uint32_t height;
  };
  // The rectangle is the one on the screen; of a copy within it, the destination.
  struct Transfer {
    EFI_GRAPHICS_OUTPUT_BLT_OPERATION operation;
    size_t x;
    size_t y;
    size_t width;
    size_t height;

    bool operator==(const Transfer&) const = default;
  };

  // Starts black in the first mode, and installs itself on `onHandle` or on a new one.
  explicit FakeGraphics(std::vector<Resolution> modes = {{1024, 768}},
                        EFI_HANDLE onHandle = nullptr);
  ~FakeGraphics();

  size_t Width() const { return information_.HorizontalResolution; }
  size_t Height() const { return information_.VerticalResolution; }
  Pixel& At(size_t x, size_t y) { return frame.at(y * Width() + x); }
  // How many pixels the transfers in the log have put on the screen.
  size_t PixelsWritten() const;

  EFI_HANDLE handle;
  std::vector<Pixel> frame;
  std::vector<Transfer> transfers;

 private:
  EFI_STATUS DoQueryMode(uint32_t number, size_t* size,
                         EFI_GRAPHICS_OUTPUT_MODE_INFORMATION** information);
  EFI_STATUS DoSetMode(uint32_t number);
  EFI_STATUS DoBlt(Pixel* buffer, EFI_GRAPHICS_OUTPUT_BLT_OPERATION operation, size_t sourceX,
                   size_t sourceY, size_t x, size_t y, size_t width, size_t height, size_t delta);
  EFI_GRAPHICS_OUTPUT_MODE_INFORMATION Describe(uint32_t number) const;
  void SwitchTo(uint32_t number);

  std::vector<Resolution> modes_;
  EFI_GRAPHICS_OUTPUT_MODE_INFORMATION information_{};
  EFI_GRAPHICS_OUTPUT_PROTOCOL_MODE mode_{};
};

}  // namespace qyx::test
