// The attributes that every control has.
#include "displayengine/toolkit/controls/control.h"
#include "displayengine/toolkit/controls/scroll_bar.h"
#include "displayengine/toolkit/drawing/image_drawing.h"
#include "displayengine/toolkit/drawing/window_system.h"

namespace qyx::canvas {

using namespace std::string_view_literals;

namespace {

using enum AttributeEffect;

int32_t ReadSize(const Attribute& attribute, int32_t current) {
  if (attribute.value == u"match_parent"sv)
    return MatchParent;
  if (attribute.value == u"wrap_content"sv)
    return WrapContent;
  const char16_t first = attribute.value.empty() ? u'\0' : ToLower(attribute.value.front());
  return first >= u'a' && first <= u'z' ? current : attribute.AsLength();
}

Rect ReadRect(const Attribute& attribute) {
  const auto [left, top, right, bottom] = attribute.AsLengths<4>();
  return {left, top, right, bottom};
}

Padding ReadPadding(const Attribute& attribute) {
  const auto [top, right, bottom, left] = attribute.AsLengths<4>();
  return {left, top, right, bottom};
}

HsvAdjustment ReadHsvAdjustment(const Attribute& attribute) {
  const auto [hue, saturation, value] = attribute.AsLengths<3>();
  return {static_cast<int16_t>(hue), static_cast<int8_t>(saturation), static_cast<int8_t>(value)};
}

}  // namespace

bool Control::SetAttribute(StringView name, StringView value, Attribute::Origin origin) {
  const AttributeEffect effect = OnAttribute({name, value, origin});
  Apply(effect);
  return effect != Unknown;
}

bool SetAttributeIfControl(Control* control, StringView name, StringView value) {
  return control != nullptr && control->SetAttribute(name, value);
}

void Control::Apply(AttributeEffect effect) {
  if (effect == Layout)
    RequestLayout();
  else if (effect == Repaint)
    Invalidate();
}

namespace {

// The attributes that every control has, named where they are read.
enum class ControlAttribute : uint8_t {
  // The box
  Width,
  Height,
  MinHeight,
  MaxWidth,
  Padding,
  ChildPadding,
  Float,
  Pos,
  Visibility,

  // The look
  BackgroundColor,
  FocusBackgroundColor,
  BorderColor,
  GradientVertical,
  BackgroundImage,
  Scale9Grid,
  HsvAdjust,
  BackgroundImageStyle,

  // The scroll bars
  VerticalScrollBar,
  HorizontalScrollBar,
  VerticalScrollBarPosition,

  // The rest
  Name,
  UserData,
  TabOrder,
  TabStop,
};

using Id = ControlAttribute;

constexpr AttributeName<Id> ControlAttributeNames[] = {
    {u"width", Id::Width},
    {u"height", Id::Height},
    {u"min-height", Id::MinHeight},
    {u"max-width", Id::MaxWidth},
    {u"padding", Id::Padding},
    {u"child-padding", Id::ChildPadding},
    {u"float", Id::Float},
    {u"pos", Id::Pos},
    {u"visibility", Id::Visibility},

    {u"background-color", Id::BackgroundColor},
    {u"focusbkcolor", Id::FocusBackgroundColor},
    {u"border-color", Id::BorderColor},
    {u"gradient_vertical", Id::GradientVertical},
    {u"background-image", Id::BackgroundImage},
    {u"scale9grid", Id::Scale9Grid},
    {u"hsvadjust", Id::HsvAdjust},
    {u"background-image-style", Id::BackgroundImageStyle},

    {u"vscrollbar", Id::VerticalScrollBar},
    {u"hscrollbar", Id::HorizontalScrollBar},
    {u"vscrollbarpos", Id::VerticalScrollBarPosition},

    {u"name", Id::Name},
    {u"user_data", Id::UserData},
    {u"taborder", Id::TabOrder},
    {u"tabstop", Id::TabStop},
};
constexpr AttributeNames ControlAttributes{ControlAttributeNames};

}  // namespace

AttributeEffect Control::OnAttribute(const Attribute& attribute) {
  const std::optional<Id> id = ControlAttributes.Find(attribute.name);
  if (!id)
    return Unknown;
  switch (*id) {
    // The box.
    case Id::Width:
      return Update(size_.width, ReadSize(attribute, size_.width), Layout);
    case Id::Height:
      return Update(size_.height, ReadSize(attribute, size_.height), Layout);
    case Id::MinHeight:
      return Update(minHeight_, attribute.AsLength(), Layout);
    case Id::MaxWidth:
      return Update(maxWidth_, attribute.AsLength(), Layout);
    case Id::Padding:
      return Update(padding_, ReadPadding(attribute), Layout);
    case Id::ChildPadding:
      return Update(childPadding_, attribute.AsUnsignedLength(), Layout);
    case Id::Float:
      return Update(floating_, attribute.IsTrue(), Layout);
    case Id::Pos:
      SetPosition(ReadRect(attribute));
      return None;
    case Id::Visibility:
      SetVisible(attribute.IsTrue());
      return None;
    // The look.
    case Id::BackgroundColor:
      return Update(backgroundColor_, attribute.AsColor(), Repaint);
    case Id::FocusBackgroundColor:
      return Update(focusBackgroundColor_, attribute.AsColor(), Repaint);
    case Id::BorderColor:
      return Update(borderColor_, attribute.AsColor(), Repaint);
    case Id::GradientVertical:
      return Update(verticalGradient_, attribute.IsTrue(), Repaint);
    case Id::BackgroundImage:
      return UpdateText(backgroundImage_, attribute.value, Repaint);
    case Id::Scale9Grid:
      return Update(nineGrid_, ReadRect(attribute), Repaint);
    case Id::HsvAdjust:
      return Update(hsvAdjustment_, ReadHsvAdjustment(attribute), Repaint);
    case Id::BackgroundImageStyle:
      ApplyImageStyle(attribute.value);
      return Repaint;
    // Scrolling.
    case Id::VerticalScrollBar:
      if (attribute.IsTrue() && verticalBar_ == nullptr)
        verticalBar_ = CreateScrollBar(/*horizontal=*/false);
      return Layout;
    case Id::HorizontalScrollBar:
      if (attribute.IsTrue() && horizontalBar_ == nullptr)
        horizontalBar_ = CreateScrollBar(/*horizontal=*/true);
      return Layout;
    case Id::VerticalScrollBarPosition:
      if (verticalBar_ != nullptr)
        verticalBar_->SetScrollPosition(attribute.AsUnsignedLength());
      return None;
    // The rest.
    case Id::Name:
      SetName(attribute.value);
      return None;
    case Id::UserData:
      (void)UpdateText(userText_, attribute.value, None);
      return None;
    case Id::TabOrder:
      tabOrder_ = attribute.AsNumber();
      return None;
    case Id::TabStop:
      SetTabStop(attribute.IsTrue());
      return None;
  }
  return None;
}

void Control::ApplyImageStyle(StringView words) {
  imageStyle_ = 0;
  if (words.contains(u"stretch")) {
    imageStyle_ = ImageStyle::Stretch;
    nineGrid_ = {};
  } else if (words.contains(u"center")) {
    imageStyle_ = ImageStyle::Center;
  }
  if (words.contains(u"gray"))
    imageStyle_ |= ImageStyle::Gray;
  if (words.contains(u"light"))
    imageStyle_ |= ImageStyle::Light;
}

ScrollBar* Control::CreateScrollBar(bool horizontal) {
  auto* bar = CreateChildControl<ScrollBar>(*this);
  if (bar != nullptr)
    bar->SetHorizontal(horizontal);
  return bar;
}

void Control::SetPosition(const Rect& rect) {
  const Point position{rect.left < 0 ? rect.right : rect.left,
                       rect.top < 0 ? rect.bottom : rect.top};
  Apply(Update(position_, position, Layout));
  Apply(Update(size_, Size{rect.Width(), rect.Height()}, Layout));
}

void Control::SetWidth(int32_t width) { Apply(Update(size_.width, width, Layout)); }

void Control::SetHeight(int32_t height) { Apply(Update(size_.height, height, Layout)); }

void Control::SetPadding(const Padding& padding) { Apply(Update(padding_, padding, Layout)); }

void Control::SetHsvAdjustment(HsvAdjustment adjustment) {
  Apply(Update(hsvAdjustment_, adjustment, Repaint));
}

void Control::SetVisible(bool visible) {
  if (visible == IsVisible())
    return;
  WindowManager().ShowWindow(window_, visible ? ShowCommand::Show : ShowCommand::Hide);
  RequestLayout();
}

}  // namespace qyx::canvas
