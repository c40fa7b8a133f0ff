// Layouts that put their children in a column or in a row.
//
// Along the line, a child gets the length that it asks for. Those that ask for 0 share what is
// left, and MatchParent takes the rest. Across the line, 0 and MatchParent both mean all of it.
#pragma once

#include "displayengine/toolkit/controls/control.h"

namespace qyx::canvas {

class LinearLayout : public Control {
 public:
  Size MeasureDesiredSize(Size available) override;

 protected:
  enum class Axis : uint8_t { Vertical, Horizontal };

  explicit LinearLayout(Axis axis) : axis_(axis) {}

  bool TakesPointer() const override { return VerticalScrollBar() != nullptr; }
  void PlaceChildren() override;

  // What the scroll bars take from the client area.
  Size ScrollBarRoom() const;
  // At the right edge of the client area, over its full height.
  void PlaceVerticalScrollBar();

 private:
  struct Extent {
    int32_t along;
    int32_t across;
  };

  // How the length of the line is spent.
  struct Budget {
    int32_t content;  // The children that know their length, and the gaps between them.
    int32_t share;    // For each child that asks for 0.
    int32_t spare;    // For a child of a row that asks for MatchParent.
  };

  Extent ExtentOf(Size size) const;
  Size SizeOf(Extent extent) const;
  Extent MeasureChild(Control& child, Size available) const;
  Budget PlanBudget(Size inner) const;
  void PlaceLine(const Rect& inner, Budget budget);
  void PlaceScrollBars(const Rect& inner);

  Axis axis_;
};

class VerticalLayout : public LinearLayout {
 public:
  static const ClassRecord Class;

  VerticalLayout() : LinearLayout(Axis::Vertical) {}
};

class HorizontalLayout : public LinearLayout {
 public:
  static const ClassRecord Class;

  HorizontalLayout() : LinearLayout(Axis::Horizontal) {}
};

}  // namespace qyx::canvas
