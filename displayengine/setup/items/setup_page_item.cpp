#include "displayengine/setup/items/setup_page_item.h"

#include "displayengine/setup/part.h"
#include "displayengine/setup/templates.h"
#include "displayengine/toolkit/drawing/color_text.h"
#include "displayengine/toolkit/drawing/theme.h"
#include "displayengine/toolkit/markup/markup_loader.h"
#include "displayengine/values/date_time.h"
#include "displayengine/values/question_values.h"
#include "include/form_set_classes.h"

namespace qyx::canvas {
namespace {

// This action has no value, but keeps its help.
constexpr uint16_t ActionWithHelpId = 0xE051;

// A form's way to ask for a row without its help, or without its value.
constexpr StringView Blank = u" ";

constexpr AttributeText SwitchOn = AttributeText{}
                                       .Add(u"disabled", u"false")
                                       .Add(u"switchcolor", u"@menucolor")
                                       .Add(u"switch-textcolor", palette::Inverted);

struct RowKind {
  Template markup;
  StringView attributes;
};

RowKind RowKindOf(uint8_t operand) {
  switch (operand) {
    case EFI_IFR_SUBTITLE_OP:
      return {SubtitleRowMarkup, u"visibility='false'"};
    case EFI_IFR_CHECKBOX_OP:
      return {CheckBoxRowMarkup, {}};
    case EFI_IFR_TEXT_OP:
      return {TextRowMarkup, u"min-height='24'"};
    case EFI_IFR_ONE_OF_OP:
    case EFI_IFR_NUMERIC_OP:
    case EFI_IFR_PASSWORD_OP:
    case EFI_IFR_ACTION_OP:
    case EFI_IFR_RESET_BUTTON_OP:
    case EFI_IFR_REF_OP:
    case EFI_IFR_STRING_OP:
    case EFI_IFR_ORDERED_LIST_OP:
      return {QuestionRowMarkup, u"min-height='24'"};
    case EFI_IFR_DATE_OP:
      return {DateRowMarkup, u"min-height='120'"};
    case EFI_IFR_TIME_OP:
      return {TimeRowMarkup, u"min-height='100'"};
    default:
      return {};
  }
}

}  // namespace

constinit const ClassRecord SetupPageItem::Class =
    CreateClassRecord<SetupPageItem>(u"SetupPageItem", Control::Class);

void SetupPageItem::OnInitialize() {
  Control::OnInitialize();
  ApplyAttributeList(this, u"height='wrap_content' min-height='35'");
}

void SetupPageItem::SetStatement(const StatementDisplayRecord& statement, ScreenKind screen,
                                 int32_t pageWidth) {
  LoadRow(statement);
  FillSetupPageItem(statement, screen);
  FitToPage(pageWidth);
  if (HasState(ControlState::Focused))
    ShowFocus(true);
}

// On a small monitor the columns shrink alike, so that the values stay in sight.
void SetupPageItem::FitToPage(int32_t pageWidth) {
  // The widest row, the page's padding and its scroll bar.
  constexpr int32_t FullPageWidth = 1400;
  // How much of each part keeps its size. A negative amount is a margin that the part leaves free.
  static constexpr struct {
    StringView name;
    int32_t fixed;
  } Columns[] = {{u"ItemContainer", 0},   {u"left-control", 0}, {u"middle-control", 0},
                 {u"OptionContainer", 0}, {u"OptionValue", 0},  {u"SwitchLine", 150},
                 {u"OptionBkg", -70},     {u"HotBkg", -100}};

  if (pageWidth <= 0 || pageWidth >= FullPageWidth)
    return;
  for (const auto& [name, fixed] : Columns) {
    if (Control* part = FindChild(name); part != nullptr && part->Width() > 0)
      part->SetWidth(std::max((part->Width() - fixed) * pageWidth / FullPageWidth + fixed, 1));
  }
}

void SetupPageItem::LoadRow(const StatementDisplayRecord& statement) {
  RemoveAll();
  const RowKind kind = RowKindOf(statement.operand);
  LoadMarkup(kind.markup, *this);
  ApplyAttributeList(this, kind.attributes);
  LetPointerThrough(*this);
  if (statement.operand == EFI_IFR_SUBTITLE_OP ||
      (statement.operand == EFI_IFR_TEXT_OP && statement.textTwo == nullptr))
    AddState(ControlState::DisabledItem);
}

void SetupPageItem::FillSetupPageItem(const StatementDisplayRecord& statement, ScreenKind screen) {
  if (statement.image != nullptr) {
    Part{*this, u"OptionImage"}.SetImage(statement.image);
    Part{*this, u"OptionImagePadding"}.Set(u"padding", u"23,17,22,18");
  }
  Part{*this, u"help"}.SetText(statement.help);
  Part{*this, u"OptionPrompt"}.SetText(statement.prompt);

  const Part value{*this, u"OptionValue"};
  switch (statement.operand) {
    case EFI_IFR_CHECKBOX_OP:
      return FillCheckBox(statement);
    case EFI_IFR_TEXT_OP:
      return FillText(statement);
    case EFI_IFR_ACTION_OP:
      return FillAction(statement, screen);
    case EFI_IFR_REF_OP:
      return FillLink(statement);
    case EFI_IFR_DATE_OP:
      return FillDate(statement.hiiValue.value.date);
    case EFI_IFR_TIME_OP:
      return FillTime(statement.hiiValue.value.time);
    case EFI_IFR_ONE_OF_OP:
    case EFI_IFR_ORDERED_LIST_OP:
      if (const OptionDisplayRecord* option = ShownOption(statement)) {
        value.SetText(option->text);
        if (statement.selectable)
          value.Set(u"textcolor", ColorText{palette::Text});
      }
      return;
    case EFI_IFR_NUMERIC_OP:
      return FillNumber(statement);
    case EFI_IFR_STRING_OP:
      value.SetText(TextOfValue(statement.hiiValue));
      if (statement.selectable)
        value.Set(u"textcolor", u"@menucolor");
      return;
    case EFI_IFR_PASSWORD_OP:
      return HideParts(*this, {u"OptionContainer"});
    default:
      return HideParts(*this, {u"OptionContainer", u"help"});
  }
}

// Only a question that asks for signed decimals shows the top bit as a sign: unsigned ones above
// 2^63 would otherwise read as negative numbers.
void SetupPageItem::FillNumber(const StatementDisplayRecord& statement) {
  const Part value{*this, u"OptionValue"};
  const uint64_t number = statement.hiiValue.value.u64;
  if (IsHexadecimal(statement.flags))
    value.Print(u"0x%lX", number);
  else if ((statement.flags & EFI_IFR_DISPLAY) == EFI_IFR_DISPLAY_INT_DEC)
    value.Print(u"%ld", static_cast<int64_t>(number));
  else
    value.Print(u"%lu", number);
}

void SetupPageItem::FillCheckBox(const StatementDisplayRecord& statement) {
  const Part box{*this, u"CheckBox"};
  if (!box)
    return;
  box->SetUserData(statement.statementId);
  const bool on = statement.hiiValue.value.b != 0;
  box.Set(u"checkboxvalue", on ? u"true" : u"false");
  if (!statement.selectable) {
    box.Apply(u"disabled='true' switchcolor='gray'");
    box.Set(u"switch-textcolor", ColorText{MenuStyleFixed() ? palette::FixedStyleSwitchDisabled
                                                            : palette::SwitchDisabled});
  } else if (on) {
    box.Apply(SwitchOn);
  } else {
    box.Apply(u"disabled='false' switchcolor='gray'");
    const ColorText fixedStyleOff{palette::FixedStyleSwitchOff};
    box.Set(u"switch-textcolor", MenuStyleFixed() ? StringView{fixedStyleOff} : u"@menucolor");
  }
}

void SetupPageItem::FillText(const StatementDisplayRecord& statement) {
  if (statement.formSetGuid == InformationFormSetGuid) {
    Part{*this, u"left-control"}.Set(u"width", u"495");
    Part{*this, u"middle-control"}.Set(u"width", u"135");
  }
  if (!ViewOf(statement.textTwo).empty()) {
    Part{*this, u"OptionValue"}.SetText(statement.textTwo);
    return;
  }
  HideParts(*this, {u"OptionValue", u"item-separator"});
  const StringView help = ViewOf(statement.help);
  Part{*this, u"help"}.SetVisible(!help.empty() && help != Blank);
}

void SetupPageItem::FillAction(const StatementDisplayRecord& statement, ScreenKind screen) {
  if (const StringView text = ViewOf(statement.textTwo); !text.empty()) {
    Part{*this, u"OptionValue"}.SetText(text);
    Part{*this, u"OptionContainer"}.SetVisible(text != Blank);
    return;
  }
  HideParts(*this, {u"OptionContainer"});
  if (statement.questionId == ActionWithHelpId)
    return;

  // What is left is one line of a menu.
  HideParts(*this, {u"help", u"item-separator", u"help-separator"});
  const Part prompt{*this, u"OptionPrompt"};
  prompt.Set(u"textcolor", ColorText{palette::Text});
  if (screen == ScreenKind::BootDeviceMenu) {
    prompt.Apply(u"height='36' padding='6,0,6,0'");
    Part{*this, u"item-board"}.Apply(u"padding='0,0,0,3'");
    Part{*this, u"ItemContainer"}.Apply(u"width='762' padding='0,0,0,0'");
  } else if (screen == ScreenKind::PavikMenu) {
    prompt.Apply(u"height='36' padding='6,0,6,30'");
    Part{*this, u"item-board"}.Apply(u"padding='0,0,0,0'");
    Part{*this, u"ItemContainer"}.Apply(u"width='466' padding='0,0,0,0'");
  }
}

// A link keeps the empty value box of its row unless its help is a blank.
void SetupPageItem::FillLink(const StatementDisplayRecord& statement) {
  if (ViewOf(statement.help) == Blank)
    HideParts(*this, {u"help", u"help-separator", u"OptionContainer"});
  Part{*this, u"OptionPrompt"}.Print(u"+%s", statement.prompt);
}

void SetupPageItem::FillDate(EFI_HII_DATE date) {
  const uint16_t year = date.Year;
  Part{*this, u"Weekday"}.SetText(WeekdayOfDate(year, date.Month, date.Day));
  Part{*this, u"Month"}.SetText(MonthName(date.Month));
  Part{*this, u"Day"}.Print(u"%02d", date.Day);
  Part{*this, u"Year"}.Print(u"%04d", year);
}

void SetupPageItem::FillTime(EFI_HII_TIME time) {
  Part{*this, u"Hour"}.Print(u"%02d", time.Hour);
  Part{*this, u"Minute"}.Print(u"%02d", time.Minute);
  Part{*this, u"Second"}.Print(u"%02d", time.Second);
}

void SetupPageItem::SetControlState(uint32_t add, uint32_t remove) {
  const bool wasFocused = HasState(ControlState::Focused);
  Control::SetControlState(add, remove);
  if (HasState(ControlState::Focused) != wasFocused)
    ShowFocus(!wasFocused);
}

void SetupPageItem::ShowFocus(bool focused) {
  for (const StringView name : {u"OptionPrompt", u"OptionValue"})
    Part{*this, name}.Set(u"marquee", focused ? u"true" : u"false");
  Part{*this, u"item-board"}.Set(
      u"background-color", ColorText{focused ? palette::FocusBackground : palette::Background});
  Part{*this, u"HotBkg"}.SetVisible(focused);
  if (focused)
    Part{*this, u"OptionValue"}.Set(u"textcolor", ColorText{palette::Text});
}

}  // namespace qyx::canvas
