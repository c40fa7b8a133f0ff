// A check box drawn as a slide switch. A click, or a drag of the knob past the middle, toggles it
// and notifies msg::Clicked.
#pragma once

#include "displayengine/toolkit/controls/control.h"

namespace qyx::canvas {

class Switch : public Control {
 public:
  static const ClassRecord Class;

  bool IsOn() const { return on_; }

  void SetControlRect(const Rect& rect) override;
  void PaintLayer(Layer layer, const Rect& dirty) override;

 protected:
  void OnInitialize() override;
  AttributeEffect OnAttribute(const Attribute& attribute) override;
  bool OnClick() override;
  void OnPointerDown(Point point) override;
  void OnScreenPointerMove(Point point) override;
  void OnPointerUp(Point point) override;
  void OnPointerLeft() override;

 private:
  bool IsKnobPastMiddle() const { return knobOffset_ >= travel_ / 2; }
  void MoveKnob(int32_t offset);
  void EndKnobDrag();
  void UpdateSwitchParts();
  void SetSwitchColor(StringView color);
  void TintWithMenuColor(Control& background);
  void TintGray(Control& background);

  bool on_ = false;
  bool disabled_ = false;

  bool geometryReady_ = false;
  Size placedSize_{};
  Rect knob_{};  // At the left stop.
  int32_t knobOffset_ = 0;
  int32_t travel_ = 0;

  bool pressedOnKnob_ = false;
  bool draggingKnob_ = false;
  int32_t pointerX_ = 0;  // On the screen, at the press or at the last step of the drag.
};

}  // namespace qyx::canvas
