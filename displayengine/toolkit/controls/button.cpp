#include "displayengine/toolkit/controls/button.h"

#include "displayengine/toolkit/drawing/image_drawing.h"

namespace qyx::canvas {

using namespace std::string_view_literals;

constinit const ClassRecord Button::Class = CreateClassRecord<Button>(u"Button", Label::Class);

void Button::OnInitialize() {
  Label::OnInitialize();
  SetPointerTransparent(false);
  SetEnterClicks(true);
  SetImageStyle(ImageStyle::Center);
  SetFocusable(true);
  SetTabStop(true);
}

AttributeEffect Button::OnAttribute(const Attribute& attribute) {
  if (attribute.name == u"normalimage"sv)
    return UpdateText(normalImage_, attribute.value, AttributeEffect::Repaint);
  if (attribute.name == u"hoverimage"sv)
    return UpdateText(hoverImage_, attribute.value, AttributeEffect::Repaint);
  if (attribute.name == u"pushimage"sv)
    return UpdateText(pushImage_, attribute.value, AttributeEffect::Repaint);
  return Label::OnAttribute(attribute);
}

Size Button::MeasureDesiredSize(Size available) {
  const bool growsFromMinimum = Height() == WrapContent && MinHeight() != 0;
  if (Width() != 0 && Height() != 0 && !growsFromMinimum)
    return {Width(), Height()};
  return Label::MeasureDesiredSize(available);
}

// A state without an image of its own shows the background colour, not another state's image.
StringView Button::StateImage() const {
  if (HasState(ControlState::Pressed))
    return pushImage_;
  if (HasState(ControlState::Hot))
    return hoverImage_;
  return normalImage_;
}

void Button::PaintLayer(Layer layer, const Rect& dirty) {
  if (layer == Layer::StateImage)
    DrawImage(StateImage());
  else if (layer != Layer::Background || StateImage().empty())
    Label::PaintLayer(layer, dirty);
}

bool Button::OnClick() {
  Notify(msg::Clicked);
  return true;
}

void Button::OnScreenPointerUp(Point point) {
  if (!PtInRect(ScreenRect(), point))
    ReleasePointer();
}

void Button::OnPointerUp(Point point) {
  const bool wasPressed = HasState(ControlState::Captured);
  ReleasePointer();
  if (wasPressed && PtInRect(ClientRect(), point))
    Click();
}

void Button::OnPointerEntered() { AddState(ControlState::Hot); }

void Button::OnPointerLeft() {
  RemoveState(ControlState::Hot);
  Label::OnPointerLeft();
}

}  // namespace qyx::canvas
