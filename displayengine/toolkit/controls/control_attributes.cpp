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

AttributeEffect Control::OnAttribute(const Attribute& attribute) {
  for (const auto group :
       {&Control::OnBoxAttribute, &Control::OnLookAttribute, &Control::OnScrollAttribute}) {
    if (const AttributeEffect effect = (this->*group)(attribute); effect != Unknown)
      return effect;
  }

  if (attribute.name == u"name"sv)
    SetName(attribute.value);
  else if (attribute.name == u"user_data"sv)
    UpdateText(userText_, attribute.value, None);
  else if (attribute.name == u"taborder"sv)
    tabOrder_ = attribute.AsNumber();
  else if (attribute.name == u"tabstop"sv)
    SetTabStop(attribute.IsTrue());
  else
    return Unknown;
  return None;
}

AttributeEffect Control::OnBoxAttribute(const Attribute& attribute) {
  const StringView name = attribute.name;
  if (name == u"width"sv)
    return Update(size_.width, ReadSize(attribute, size_.width), Layout);
  if (name == u"height"sv)
    return Update(size_.height, ReadSize(attribute, size_.height), Layout);
  if (name == u"min-height"sv)
    return Update(minHeight_, attribute.AsLength(), Layout);
  if (name == u"max-width"sv)
    return Update(maxWidth_, attribute.AsLength(), Layout);
  if (name == u"padding"sv)
    return Update(padding_, ReadPadding(attribute), Layout);
  if (name == u"child-padding"sv)
    return Update(childPadding_, attribute.AsUnsignedLength(), Layout);
  if (name == u"float"sv)
    return Update(floating_, attribute.IsTrue(), Layout);

  if (name == u"pos"sv)
    SetPosition(ReadRect(attribute));
  else if (name == u"visibility"sv)
    SetVisible(attribute.IsTrue());
  else
    return Unknown;
  return None;
}

AttributeEffect Control::OnLookAttribute(const Attribute& attribute) {
  const StringView name = attribute.name;
  if (name == u"background-color"sv)
    return Update(backgroundColor_, attribute.AsColor(), Repaint);
  if (name == u"focusbkcolor"sv)
    return Update(focusBackgroundColor_, attribute.AsColor(), Repaint);
  if (name == u"border-color"sv)
    return Update(borderColor_, attribute.AsColor(), Repaint);
  if (name == u"gradient_vertical"sv)
    return Update(verticalGradient_, attribute.IsTrue(), Repaint);
  if (name == u"background-image"sv)
    return UpdateText(backgroundImage_, attribute.value, Repaint);
  if (name == u"scale9grid"sv)
    return Update(nineGrid_, ReadRect(attribute), Repaint);
  if (name == u"hsvadjust"sv)
    return Update(hsvAdjustment_, ReadHsvAdjustment(attribute), Repaint);
  if (name == u"background-image-style"sv) {
    ApplyImageStyle(attribute.value);
    return Repaint;
  }
  return Unknown;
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

AttributeEffect Control::OnScrollAttribute(const Attribute& attribute) {
  if (attribute.name == u"vscrollbar"sv) {
    if (attribute.IsTrue() && verticalBar_ == nullptr)
      verticalBar_ = CreateScrollBar(/*horizontal=*/false);
    return Layout;
  }
  if (attribute.name == u"hscrollbar"sv) {
    if (attribute.IsTrue() && horizontalBar_ == nullptr)
      horizontalBar_ = CreateScrollBar(/*horizontal=*/true);
    return Layout;
  }
  if (attribute.name == u"vscrollbarpos"sv) {
    if (verticalBar_ != nullptr)
      verticalBar_->SetScrollPosition(attribute.AsUnsignedLength());
    return None;
  }
  return Unknown;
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
