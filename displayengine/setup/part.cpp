#include "displayengine/setup/part.h"

#include "displayengine/toolkit/controls/switch.h"
#include "displayengine/toolkit/drawing/image_table.h"
#include "displayengine/toolkit/markup/markup_loader.h"

namespace qyx::canvas {

const Part& Part::Set(StringView attribute, StringView value) const {
  SetAttributeIfControl(control_, attribute, value);
  return *this;
}

const Part& Part::Apply(StringView attributes) const {
  ApplyAttributeList(control_, attributes);
  return *this;
}

const Part& Part::SetImage(const EFI_IMAGE_INPUT* image) const {
  if (control_ == nullptr || image == nullptr)
    return *this;
  const Result<String> reference = ImageReference(*image);
  return reference ? Set(u"background-image", *reference) : *this;
}

const Part& Part::SetWidth(int32_t width) const {
  if (control_ != nullptr)
    control_->SetWidth(width);
  return *this;
}

const Part& Part::SetHeight(int32_t height) const {
  if (control_ != nullptr)
    control_->SetHeight(height);
  return *this;
}

const Part& Part::SetVisible(bool visible) const {
  return Set(u"visibility", visible ? u"true" : u"false");
}

void Part::Focus() const {
  if (control_ != nullptr)
    control_->Focus();
}

void HideParts(const Control& root, std::initializer_list<StringView> names) {
  for (const StringView name : names)
    Part{root, name}.Hide();
}

void LetPointerThrough(Control& item) {
  item.SetPointerTransparent(true);
  for (Control* child : item.Children()) {
    if (child->As<Switch>() == nullptr)
      LetPointerThrough(*child);
  }
}

void ShowSelectionHint(const Control& menu) {
  Part{menu, u"help"}.SetText(u"\u2191 and \u2193 to move selection");
}

}  // namespace qyx::canvas
