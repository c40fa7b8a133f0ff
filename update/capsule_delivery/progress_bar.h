// The bar across the middle third of the screen that shows how far a capsule has come.
#pragma once

#include "platform/runtime/result.h"
#include "platform/uefi/graphics.h"

namespace qyx::capsule_delivery {

class ProgressBar {
 public:
  // Less than the last time starts a new bar. A failure only means that nothing was drawn.
  EFI_STATUS UpdateProgressBar(size_t percent);

 private:
  enum class Layer : uint8_t { Frame, Fill };
  static constexpr size_t Complete = 100;

  EFI_STATUS InitProgressDisplay();
  EFI_STATUS DrawProgressPercent(Layer layer, size_t percent);
  EFI_STATUS DrawProgressImage(Layer layer, size_t x, size_t y, size_t width);

  EFI_GRAPHICS_OUTPUT_PROTOCOL* display_ = nullptr;
  size_t lastPercent_ = Complete + 1;
  size_t height_ = 0;  // Known once the frame has been drawn.
};

}  // namespace qyx::capsule_delivery
