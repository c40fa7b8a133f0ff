#include "displayengine/toolkit/pickers/date_time_item.h"

#include "displayengine/toolkit/markup/markup_loader.h"
#include "displayengine/toolkit/templates.h"
#include "displayengine/values/string_arrays.h"
#include "platform/runtime/print.h"

namespace qyx::canvas {

using namespace std::string_view_literals;

namespace {

using enum DateTimeField;

constexpr int32_t YearDigits = 4;
constexpr int32_t OtherDigits = 2;

int32_t DigitsOf(DateTimeField field) { return field == Year ? YearDigits : OtherDigits; }

Result<Vector<String>> EntriesOf(DateTimeField field, FieldRange range) {
  if (field != Month)
    return NumberStrings(range.first, range.last, field == Year ? u"%04d" : u"%02d");
  Vector<String> names;
  for (int32_t month = range.first; month <= range.last; ++month)
    TRY(names.Append(TRY(String::From(MonthName(month)))));
  return names;
}

}  // namespace

constinit const ClassRecord TimeItem::Class =
    CreateClassRecord<TimeItem>(u"TimeItem", Control::Class);
constinit const ClassRecord DateItem::Class =
    CreateClassRecord<DateItem>(u"DateItem", Control::Class);

TimeItem::TimeItem()
    : DateTimeItem(TimeItemMarkup, {{{u"Hour", Hour}, {u"Minute", Minute}, {u"Second", Second}}}) {}

DateItem::DateItem()
    : DateTimeItem(DateItemMarkup, {{{u"Month", Month}, {u"Day", Day}, {u"Year", Year}}}) {}

void DateTimeItem::OnInitialize() {
  Control::OnInitialize();
  LoadBuiltInMarkup(markup_, *this);
  SetFocusable(true);
  SetTabStop(true);
  for (Part& part : parts_)
    Connect(part);
  FocusPart(&parts_.front());
}

// The item keeps the focus itself, and passes the keys to the picker of the focused part.
void DateTimeItem::Connect(Part& part) {
  NumberPicker* picker = PickerOf(&part);
  if (picker == nullptr)
    return;
  picker->SetFocusable(false);
  picker->pressHook = [this, &part](NumberPicker&, Point) { FocusPart(&part); };
  picker->valueChangedHook = [this, &part](NumberPicker&, int32_t index) { OnPicked(part, index); };
  picker->stateHook = [this](Control&, uint32_t add, uint32_t) {
    if ((add & ControlState::Captured) != 0)
      Focus();
  };
}

NumberPicker* DateTimeItem::PickerOf(const Part* part) const {
  return part != nullptr ? FindChild<NumberPicker>(part->name) : nullptr;
}

AttributeEffect DateTimeItem::OnAttribute(const Attribute& attribute) {
  if (attribute.name != u"efitime"sv)
    return Control::OnAttribute(attribute);
  if (const auto* time = attribute.AsAddress<EFI_TIME>())
    SetValue(*time);
  return AttributeEffect::None;
}

void DateTimeItem::SetValue(const EFI_TIME& value) {
  value_ = value;
  Refresh();
}

// Shows the value, and so drops digits that have been typed.
void DateTimeItem::Refresh() {
  typing_.reset();
  for (const Part& part : parts_) {
    NumberPicker* picker = PickerOf(&part);
    if (picker == nullptr)
      continue;
    const FieldRange range = RangeOfField(value_, part.field);
    if (picker->Count() != range.last - range.first + 1)
      picker->SetList(EntriesOf(part.field, range).ValueOr({}));
    picker->SetCurrentIndex(GetField(value_, part.field) - range.first);
  }
}

void DateTimeItem::RefreshAndReport() {
  Refresh();
  if (valueChangedHook)
    valueChangedHook(*this, value_);
}

void DateTimeItem::OnPicked(const Part& part, int32_t index) {
  SetField(value_, part.field, RangeOfField(value_, part.field).first + index);
  // A date that was stored wrong in another field stays so until the user has mended that too.
  if (EditsDate())
    FitDayToMonth(value_);
  RefreshAndReport();
}

// --- The focus

void DateTimeItem::FocusPart(Part* part) {
  if (typing_)
    Refresh();
  if (NumberPicker* previous = PickerOf(std::exchange(focused_, part)))
    previous->RemoveState(ControlState::Selected);
  if (NumberPicker* picker = PickerOf(part)) {
    picker->AddState(ControlState::Selected);
    Focus();
  }
}

void DateTimeItem::FocusNextPart() {
  if (!IsLastPartFocused())
    FocusPart(focused_ != nullptr ? focused_ + 1 : &parts_.front());
}

void DateTimeItem::FocusPreviousPart() {
  if (focused_ != nullptr && focused_ != &parts_.front())
    FocusPart(focused_ - 1);
}

void DateTimeItem::SetControlState(uint32_t add, uint32_t remove) {
  if ((remove & ControlState::Focused) != 0)
    FocusPart(nullptr);
  else if ((add & ControlState::Focused) != 0)
    FocusPart(focused_ != nullptr ? focused_ : &parts_.front());
  Control::SetControlState(add, remove);
}

LResult DateTimeItem::WindowProc(MessageId message, WParam wParam, LParam lParam) {
  // Tab leaves the item only from its last part.
  if (message == msg::GetDialogCode)
    return IsLastPartFocused() ? 0 : DialogCodeWantsTab;
  return Control::WindowProc(message, wParam, lParam);
}

// --- Keys

void DateTimeItem::OnKeyDown(uint32_t virtualKey) {
  if (typing_ && !IsDigit(static_cast<char16_t>(virtualKey))) {
    // Enter moves on, except from a date that had to be dropped.
    if (virtualKey == key::Enter)
      virtualKey = CommitTyping() || !EditsDate() ? key::Tab : key::Escape;
    RefreshAndReport();
  }

  switch (virtualKey) {
    case key::Enter:
      return IsLastPartFocused() ? Notify(msg::ValueAccepted) : FocusNextPart();
    case key::Tab:
    case key::Right:
      return FocusNextPart();
    case key::Left:
      return FocusPreviousPart();
    case key::F5:
      return StepFocusedField(StepDirection::Decrease);
    case key::F6:
      return StepFocusedField(StepDirection::Increase);
    default:
      if (NumberPicker* picker = PickerOf(focused_))
        picker->WindowProc(msg::KeyDown, virtualKey, 0);
  }
}

void DateTimeItem::StepFocusedField(StepDirection direction) {
  if (focused_ != nullptr && Succeeded(StepDateTimeField(focused_->field, direction, value_)))
    RefreshAndReport();
}

void DateTimeItem::OnCharacter(char16_t character) {
  if (focused_ == nullptr || !IsDigit(character))
    return;
  Typing& typing = typing_ ? *typing_ : typing_.emplace(Typing{});
  typing.number = typing.number * 10 + (character - u'0');

  if (++typing.digits == DigitsOf(focused_->field)) {
    CommitTyping();
    RefreshAndReport();
  } else {
    std::array<char16_t, YearDigits + 1> digits{};
    SetAttributeIfControl(PickerOf(focused_), u"text",
                          FormatTo(digits, u"%0*d", typing.digits, typing.number));
  }
}

// False, with the value as it was, when the typed number would make it invalid.
bool DateTimeItem::CommitTyping() {
  EFI_TIME typed = value_;
  SetField(typed, focused_->field, typing_->number);
  if (!(EditsDate() ? IsValidDate(typed) : IsValidTime(typed)))
    return false;
  value_ = typed;
  return true;
}

}  // namespace qyx::canvas
