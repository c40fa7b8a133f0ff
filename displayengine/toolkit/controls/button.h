// A label that the pointer or Enter clicks. It then notifies msg::Clicked.
#pragma once

#include "displayengine/toolkit/controls/label.h"

namespace qyx::canvas {

class Button : public Label {
 public:
  static const ClassRecord Class;

  Size MeasureDesiredSize(Size available) override;
  void PaintLayer(Layer layer, const Rect& dirty) override;

 protected:
  void OnInitialize() override;
  AttributeEffect OnAttribute(const Attribute& attribute) override;
  bool OnClick() override;
  void OnScreenPointerUp(Point point) override;
  void OnPointerUp(Point point) override;
  void OnPointerEntered() override;
  void OnPointerLeft() override;

 private:
  StringView StateImage() const;

  String normalImage_;
  String hoverImage_;
  String pushImage_;
};

}  // namespace qyx::canvas
