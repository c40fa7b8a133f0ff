// Putting colours and images on a device context.
#pragma once

#include "displayengine/toolkit/drawing/color.h"
#include "include/window_manager.h"
#include "platform/uefi/hii_protocols.h"

namespace qyx::canvas {

// The bits of an image style.
struct ImageStyle {
  static constexpr uint32_t CenterHorizontally = 0x1;
  static constexpr uint32_t CenterVertically = 0x4;
  static constexpr uint32_t Center = CenterHorizontally | CenterVertically;
  static constexpr uint32_t Stretch = 0x80000;
  static constexpr uint32_t Gray = 0x100000;
  static constexpr uint32_t Light = 0x200000;
};

// Stores the colour as it is; nothing is blended.
void FillRectColor(DeviceContext* context, const Rect& rect, Color color);

// Blends the image over the rectangle. `insets` are the four border widths of a nine-grid, or all
// zero. An adjustment that is not zero takes the place of Gray and Light. EFI_INVALID_PARAMETER
// without an image.
EFI_STATUS DrawImageEx(DeviceContext* context, Rect rect, const Rect& insets,
                       const EFI_IMAGE_INPUT* image, uint32_t imageStyle, HsvAdjustment adjustment);

// Fills the rectangle with the image: corners as they are, edges and centre stretched.
void DrawNineGrid(DeviceContext* context, const Rect& rect, const Rect& insets, ImageObject& image);

}  // namespace qyx::canvas
