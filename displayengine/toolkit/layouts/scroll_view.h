// Shows its first child, and scrolls it when it is too tall.
#pragma once

#include "displayengine/toolkit/controls/control.h"

namespace qyx::canvas {

class ScrollView : public Control {
 public:
  static const ClassRecord Class;

 protected:
  void OnInitialize() override;
  AttributeEffect OnAttribute(const Attribute& attribute) override;
  void OnKeyDown(uint32_t virtualKey) override;
  bool TakesPointer() const override { return VerticalScrollBar() != nullptr; }
  void PlaceChildren() override;

 private:
  void PlaceScrolled(Control& content, ScrollBar& bar, const Rect& inner);
};

}  // namespace qyx::canvas
