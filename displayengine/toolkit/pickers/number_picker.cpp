#include "displayengine/toolkit/pickers/number_picker.h"

#include "displayengine/toolkit/drawing/color_text.h"
#include "displayengine/toolkit/markup/markup_loader.h"
#include "displayengine/toolkit/templates.h"
#include "displayengine/values/string_arrays.h"

namespace qyx::canvas {

using namespace std::string_view_literals;

// A control of the template that can be pressed.
struct NumberPicker::Part {
  StringView name;
  int32_t clickStep;
  bool draggable;
};

namespace {

constexpr int32_t PixelsPerEntry = 5;

}  // namespace

constinit const ClassRecord NumberPicker::Class =
    CreateClassRecord<NumberPicker>(u"NumberPicker", Control::Class);

void NumberPicker::OnInitialize() {
  Control::OnInitialize();
  LoadBuiltInMarkup(NumberPickerMarkup, *this);
  SetFocusable(true);
}

AttributeEffect NumberPicker::OnAttribute(const Attribute& attribute) {
  if (attribute.name == u"list"sv) {
    const auto* strings = attribute.AsAddress<const char16_t*>();
    SetList(CopyStringArray({strings, CountStrings(strings)}).ValueOr({}));
  } else if (attribute.name == u"currentindex"sv) {
    SetCurrentIndex(attribute.AsNumber());
  } else if (attribute.name == u"text"sv) {
    SetAttributeIfControl(FindChild(u"CurrentValue"), u"text", attribute.value);
  } else {
    return Control::OnAttribute(attribute);
  }
  return AttributeEffect::None;
}

void NumberPicker::SetList(Vector<String> list) {
  list_ = std::move(list);
  RefreshPicker();
}

void NumberPicker::SetCurrentIndex(int32_t index) {
  index_ = index;
  RefreshPicker();
}

EFI_STATUS NumberPicker::SetPickerIndex(int32_t index) {
  if (!IsInList(index))
    return EFI_INVALID_PARAMETER;
  if (index != index_)
    SetCurrentIndex(index);
  return EFI_SUCCESS;
}

void NumberPicker::SetWrap(bool wrap) {
  wrap_ = wrap;
  RefreshPicker();
}

void NumberPicker::RefreshPicker() {
  SetAttributeIfControl(FindChild(u"PreviousValue"), u"text", TextAtStep(-1));
  SetAttributeIfControl(FindChild(u"CurrentValue"), u"text", TextAtStep(0));
  SetAttributeIfControl(FindChild(u"NextValue"), u"text", TextAtStep(1));
}

StringView NumberPicker::TextAtStep(int32_t step) const {
  if (!IsInList(index_))
    return {};
  // A short list is not shown wrapped, or one entry would stand on both sides.
  const int32_t index = Count() > 2 && wrap_ ? IndexAfter(index_, step) : index_ + step;
  return IsInList(index) ? list_[index].View() : StringView{};
}

// From no entry, a step up leads to the first and a step down to the last.
int32_t NumberPicker::IndexAfter(int32_t index, int32_t steps) const {
  if (Count() == 0)
    return NoIndex;
  if (!IsInList(index))
    index = steps > 0 ? -1 : Count();
  if (!wrap_)
    return std::clamp(index + steps, 0, Count() - 1);
  return ((index + steps) % Count() + Count()) % Count();
}

void NumberPicker::ReportChange(int32_t previousIndex) {
  if (index_ != previousIndex && valueChangedHook)
    valueChangedHook(*this, index_);
}

void NumberPicker::OnKeyDown(uint32_t virtualKey) {
  const bool up = virtualKey == key::Up || virtualKey == key::Plus;
  const bool down = virtualKey == key::Down || virtualKey == key::Minus;
  if (!up && !down)
    return Control::OnKeyDown(virtualKey);
  const int32_t previousIndex = index_;
  if (Succeeded(SetPickerIndex(IndexAfter(index_, up ? 1 : -1))))
    ReportChange(previousIndex);
}

const NumberPicker::Part* NumberPicker::PartAt(Point screenPoint) const {
  static constexpr Part Parts[] = {
      {.name = u"UpArrow", .clickStep = 1, .draggable = false},
      {.name = u"PreviousValue", .clickStep = -1, .draggable = true},
      {.name = u"CurrentValue", .clickStep = 0, .draggable = true},
      {.name = u"NextValue", .clickStep = 1, .draggable = true},
      {.name = u"DownArrow", .clickStep = -1, .draggable = false},
  };
  for (const Part& part : Parts) {
    const Control* control = FindChild(part.name);
    if (control != nullptr && PtInRect(control->ScreenRect(), screenPoint))
      return &part;
  }
  return nullptr;
}

void NumberPicker::OnScreenPointerDown(Point point) {
  press_.reset();
  const Part* part = PartAt(point);
  if (part == nullptr)
    return;
  press_ = Press{.part = part, .y = point.y, .index = index_};
  if (pressHook)
    pressHook(*this, point);
}

void NumberPicker::OnScreenPointerMove(Point point) {
  if (!press_ || !press_->part->draggable || !HoldsCapture() || Count() == 0)
    return;
  // Upwards is onwards.
  const int32_t steps = (press_->y - point.y) / PixelsPerEntry;
  if (steps != 0)
    (void)SetPickerIndex(IndexAfter(press_->index, steps % Count()));
}

void NumberPicker::OnScreenPointerUp(Point point) {
  const std::optional<Press> press = std::exchange(press_, std::nullopt);
  if (!press)
    return;
  if (index_ == press->index && PartAt(point) == press->part && press->part->clickStep != 0)
    (void)SetPickerIndex(IndexAfter(index_, press->part->clickStep));
  ReportChange(press->index);
}

void NumberPicker::SetControlState(uint32_t add, uint32_t remove) {
  if ((remove & ControlState::Selected) != 0)
    SetLook(AttributeText{}.Add(u"background-color", palette::Picker), u"center|gray");
  else if ((add & ControlState::Selected) != 0)
    SetLook(AttributeText{}.Add(u"background-color", palette::FocusBackground), u"center");
  Control::SetControlState(add, remove);
}

void NumberPicker::SetLook(StringView attributes, StringView arrowStyle) {
  ApplyAttributeList(FindChild(u"CurrentValue"), attributes);
  for (Control* arrow : {FindChild(u"UpArrowImage"), FindChild(u"DownArrowImage")}) {
    ApplyAttributeList(arrow, attributes);
    SetAttributeIfControl(arrow, u"background-image-style", arrowStyle);
  }
}

}  // namespace qyx::canvas
