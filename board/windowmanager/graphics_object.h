// What can be selected into a device context.
#pragma once

#include "board/windowmanager/drawn_texts.h"
#include "board/windowmanager/surface.h"

namespace qyx {

struct GraphicsObject {
  enum class Kind : uint8_t { Bitmap, Region, Pen, Brush };

  Kind kind;
  bool isStock = false;
  uint32_t owners = 1;  // The client until DeleteObject, and each context that has it selected.
  windows::PixelBuffer pixels{};  // Of a bitmap.
  windows::DrawnTexts texts{};    // On a bitmap.
  Rect rect{};                    // Of a region: clients only ever make rectangular ones.

  void Release() {
    if (!isStock && --owners == 0)
      PoolDeleter{}(this);
  }
};

namespace windows {

struct StockObjects {
  GraphicsObject emptyBitmap{.kind = GraphicsObject::Kind::Bitmap, .isStock = true};
  GraphicsObject contextPen{.kind = GraphicsObject::Kind::Pen, .isStock = true};
  GraphicsObject hollowBrush{.kind = GraphicsObject::Kind::Brush, .isStock = true};
};

}  // namespace windows
}  // namespace qyx
