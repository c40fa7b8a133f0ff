// One graphics screen made of all that the browser has taken, and of the one that the system had
// before. Drawing through either protocol reaches the devices of both.
#pragma once

#include "formbrowser/consoles/fan_out.h"
#include "platform/uefi/graphics.h"
#include "platform/uefi/uga.h"

namespace qyx::browser {

class UgaSplitter : public FanOut<EFI_UGA_DRAW_PROTOCOL> {
 public:
  explicit UgaSplitter(const FanOut<EFI_GRAPHICS_OUTPUT_PROTOCOL>* graphics);

  void MirrorMode();

 private:
  EFI_STATUS DescribeMode(uint32_t* width, uint32_t* height, uint32_t* depth, uint32_t* rate);
  EFI_STATUS RefuseMode(uint32_t width, uint32_t height, uint32_t depth, uint32_t rate);
  EFI_STATUS Draw(EFI_GRAPHICS_OUTPUT_BLT_PIXEL* buffer,
                  EFI_GRAPHICS_OUTPUT_BLT_OPERATION operation, size_t sourceX, size_t sourceY,
                  size_t x, size_t y, size_t width, size_t height, size_t delta);

  const FanOut<EFI_GRAPHICS_OUTPUT_PROTOCOL>* graphics_;
  uint32_t width_ = 0;
  uint32_t height_ = 0;
  uint32_t depth_ = 0;
  uint32_t rate_ = 0;
};

class GraphicsSplitter : public FanOut<EFI_GRAPHICS_OUTPUT_PROTOCOL> {
 public:
  GraphicsSplitter();

  void MirrorMode();
  UgaSplitter& Uga() { return uga_; }

 private:
  EFI_STATUS DescribeMode(uint32_t mode, size_t* size, EFI_GRAPHICS_OUTPUT_MODE_INFORMATION** info);
  EFI_STATUS ChangeMode(uint32_t mode);
  EFI_STATUS Draw(EFI_GRAPHICS_OUTPUT_BLT_PIXEL* buffer,
                  EFI_GRAPHICS_OUTPUT_BLT_OPERATION operation, size_t sourceX, size_t sourceY,
                  size_t x, size_t y, size_t width, size_t height, size_t delta);

  UgaSplitter uga_{this};
  EFI_GRAPHICS_OUTPUT_MODE_INFORMATION info_{};
  EFI_GRAPHICS_OUTPUT_PROTOCOL_MODE mode_{.Info = &info_};
};

}  // namespace qyx::browser
