// The bar that a layout or a list gets with "vscrollbar" or "hscrollbar".
//
// A position counts lines. The bar chooses the line size so that one line is one pixel of thumb
// travel, and sets its owner's scroll offset to position times line size.
#pragma once

#include "displayengine/toolkit/controls/control.h"

namespace qyx::canvas {

class ScrollBar : public Control {
 public:
  static const ClassRecord Class;

  // The pixels by which the owner's content exceeds its view. The owner's layout sets it.
  int32_t Range() const { return range_; }
  void SetRange(int32_t range);

  int32_t ScrollPosition() const { return scrollPosition_; }
  int32_t LineSize() const { return lineSize_; }
  const Rect& ThumbRect() const { return thumb_; }

  // Anything past the last line scrolls to the very end.
  void SetScrollPosition(int32_t position);
  void SetHorizontal(bool horizontal);

  void SetControlRect(const Rect& rect) override;
  void PaintLayer(Layer layer, const Rect& dirty) override;

 protected:
  void OnInitialize() override;
  void OnDestroy() override;
  AttributeEffect OnAttribute(const Attribute& attribute) override;
  void OnTimer(uintptr_t id) override;
  void OnPointerDown(Point point) override;
  void OnScreenPointerMove(Point point) override { DragThumb(point); }
  void OnPointerMove(Point point) override { DragThumb(ToScreen(point)); }
  void OnScreenPointerUp(Point /*point*/) override { EndPress(); }
  void OnPointerUp(Point /*point*/) override { EndPress(); }
  void OnPointerEntered() override;
  void OnPointerLeft() override;

 private:
  static constexpr int32_t InitialRange = 19;

  // Null for a bar that stands in markup by itself.
  Control* Owner() const;
  void StepTowards(Point point);
  void DragThumb(Point screenPoint);
  void EndPress();

  bool horizontal_ = false;
  int32_t range_ = InitialRange;
  int32_t scrollPosition_ = 0;
  int32_t lastPosition_ = 0;
  int32_t lineSize_ = 1;
  Rect thumb_{};

  bool draggingThumb_ = false;
  Point dragStart_{};  // On the screen.
  int32_t dragStartPosition_ = 0;
  uint64_t repeatTicks_ = 0;
};

}  // namespace qyx::canvas
