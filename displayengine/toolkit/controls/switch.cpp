#include "displayengine/toolkit/controls/switch.h"

#include "displayengine/toolkit/drawing/image_effects.h"
#include "displayengine/toolkit/drawing/image_table.h"
#include "displayengine/toolkit/drawing/theme.h"
#include "displayengine/toolkit/markup/markup_loader.h"
#include "displayengine/toolkit/templates.h"

namespace qyx::canvas {

using namespace std::string_view_literals;

namespace {

constexpr Padding KnobMargin{.left = 4, .top = 3, .right = 4, .bottom = 4};
constexpr int32_t KnobsPerTrack = 3;
constexpr Size CaptionSize{68, 20};
constexpr int32_t CaptionMargin = 4;

// How far the pointer may stray before a press on the knob becomes a drag.
constexpr int32_t PressTolerance = 3;

// The fixed style mutes the track by set amounts, whatever its artwork: a little paler and
// lighter. The artwork's own colour is also what a switch shows when no page colour is known, so it
// cannot be chosen to make this step end in a neutral gray.
constexpr HsvAdjustment FixedStyleGray{.hue = 0, .saturation = -18, .value = 10};

Hsv CheckBoxBackgroundHsv() {
  const EFI_IMAGE_INPUT* image = GetImageByName(u"@CheckBoxBkg");
  return image != nullptr ? RgbToHsv(FirstVisibleColor(*image).value_or(0)) : Hsv{};
}

}  // namespace

constinit const ClassRecord Switch::Class = CreateClassRecord<Switch>(u"Switch", Control::Class);

void Switch::OnInitialize() {
  Control::OnInitialize();
  LoadBuiltInMarkup(SwitchMarkup, *this);
}

AttributeEffect Switch::OnAttribute(const Attribute& attribute) {
  if (attribute.name == u"checkboxvalue"sv) {
    on_ = attribute.IsTrue();
  } else if (attribute.name == u"switchcolor"sv) {
    SetSwitchColor(attribute.value);
  } else if (attribute.name == u"switch-textcolor"sv) {
    SetAttributeIfControl(FindChild(u"CheckboxText"), u"textcolor", attribute.value);
  } else if (attribute.name == u"disabled"sv) {
    if (attribute.IsTrue() || attribute.value == u"disabled"sv)
      disabled_ = true;
    else if (attribute.value == u"false"sv)
      disabled_ = false;
  } else {
    return Control::OnAttribute(attribute);
  }
  return AttributeEffect::Repaint;
}

void Switch::SetSwitchColor(StringView color) {
  Control* background = FindChild(u"CheckboxBkg");
  if (background == nullptr)
    return;
  if (color == u"@menucolor"sv)
    TintWithMenuColor(*background);
  else if (color == u"gray"sv)
    TintGray(*background);
}

void Switch::TintWithMenuColor(Control& background) {
  const Hsv target = MenuStyleFixed() ? RgbToHsv(MenuLightColor()) : PageImageHsv();
  if (target.IsZero())
    return;
  background.SetHsvAdjustment(target - CheckBoxBackgroundHsv());
  background.SetAttribute(u"background-image-style", u"");
}

void Switch::TintGray(Control& background) {
  if (MenuStyleFixed())
    return background.SetHsvAdjustment(FixedStyleGray);
  background.SetHsvAdjustment({});
  background.SetAttribute(u"background-image-style", u"gray");
  SetAttributeIfControl(FindChild(u"CheckboxBorder"), u"background-image-style", u"gray");
}

void Switch::SetControlRect(const Rect& rect) {
  placedSize_ = {rect.Width(), rect.Height()};
  if (!std::exchange(geometryReady_, true)) {
    const int32_t trackWidth = std::max(placedSize_.width - KnobMargin.Horizontal(), 0);
    knob_ = RectAt({KnobMargin.left, KnobMargin.top},
                   {trackWidth / KnobsPerTrack, placedSize_.height - KnobMargin.Vertical()});
    travel_ = trackWidth - knob_.Width();
    knobOffset_ = on_ ? travel_ : 0;
  }
  UpdateSwitchParts();
  Control::SetControlRect(rect);
}

void Switch::MoveKnob(int32_t offset) {
  knobOffset_ = std::clamp(offset, 0, travel_);
  UpdateSwitchParts();
}

void Switch::UpdateSwitchParts() {
  if (Control* button = FindChild(u"CheckboxButton")) {
    button->SetPadding({.left = knob_.left + knobOffset_,
                        .top = KnobMargin.top,
                        .right = placedSize_.width - knob_.right - knobOffset_,
                        .bottom = KnobMargin.bottom});
  }

  // The caption stands in the middle of what the knob leaves free.
  if (Control* caption = FindChild(u"CheckboxText")) {
    const bool looksOn = IsKnobPastMiddle();
    const int32_t margin = (placedSize_.width - knob_.Width() - CaptionSize.width) / 2;
    caption->SetAttribute(u"text", looksOn ? u"Enabled" : u"Disabled");
    caption->SetPadding({.left = margin + CaptionMargin + (looksOn ? 0 : knob_.Width()),
                         .top = (placedSize_.height - CaptionSize.height) / 2,
                         .right = CaptionMargin,
                         .bottom = CaptionMargin});
  }
}

// It has no background colour and no text of its own.
void Switch::PaintLayer(Layer layer, const Rect& dirty) {
  if (layer == Layer::BackgroundImage || layer > Layer::Text)
    Control::PaintLayer(layer, dirty);
}

bool Switch::OnClick() {
  if (disabled_)
    return true;
  on_ = !on_;
  MoveKnob(on_ ? travel_ : 0);
  Notify(msg::Clicked);
  return true;
}

void Switch::OnPointerDown(Point point) {
  pressedOnKnob_ = !disabled_ && PtInRect(Translated(knob_, knobOffset_, 0), point);
  draggingKnob_ = false;
  pointerX_ = ToScreen(point).x;
  Control::OnPointerDown(point);
}

void Switch::OnScreenPointerMove(Point point) {
  // The press may have become a drag of the list that the switch lies in.
  if (!HoldsCapture())
    EndKnobDrag();
  const int32_t movement = point.x - pointerX_;
  if (pressedOnKnob_ && (movement > PressTolerance || movement < -PressTolerance))
    draggingKnob_ = true;
  if (!draggingKnob_)
    return Control::OnScreenPointerMove(point);
  MoveKnob(knobOffset_ + movement);
  pointerX_ = point.x;
}

void Switch::OnPointerUp(Point point) {
  const bool toggles = draggingKnob_
                           ? IsKnobPastMiddle() != on_
                           : HasState(ControlState::Captured) && PtInRect(ClientRect(), point);
  EndKnobDrag();
  ReleasePointer();
  if (toggles)
    Click();
}

void Switch::OnPointerLeft() {
  EndKnobDrag();
  Control::OnPointerLeft();
}

void Switch::EndKnobDrag() {
  pressedOnKnob_ = false;
  if (std::exchange(draggingKnob_, false))
    MoveKnob(on_ ? travel_ : 0);
}

}  // namespace qyx::canvas
