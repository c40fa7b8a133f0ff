/*
 * Drives number pickers, and the date and time items that hold them, by keys, clicks, drags and
 * typed digits. Open shows an item and sets its value, and from then on a hook copies reported
 * changes into reported, while Shown reads what the parts display. The last test compares the
 * controls that a kept template parse makes with those of a fresh one.
 */
#include "displayengine/toolkit/controls/label.h"
#include "displayengine/toolkit/pickers/date_time_item.h"
#include "displayengine/toolkit/templates.h"
#include "platform/runtime/print.h"
#include "tests/displayengine/toolkit/toolkit_test.h"

namespace qyx::canvas {
namespace {

class Pickers : public ToolkitTest {
 public:
  static std::string TextOf(const Control& picker, StringView part = u"CurrentValue") {
    return test::ToUtf8(picker.FindChild<Label>(part)->Text());
  }

  void Open(StringView markup, const EFI_TIME& value) {
    // The first element of the markup must be a date or time item, as the cast checks nothing. The
    // hook is set after the value, so the opening value cannot arrive in reported.
    item = static_cast<DateTimeItem*>(Show(markup));
    item->SetValue(value);
    item->valueChangedHook = [this](DateTimeItem&, const EFI_TIME& time) { reported = time; };
    Pump();
  }

  // Such as "[JAN] 31 2024", with the focused part in brackets.
  std::string Shown() {
    std::string text;
    for (Control* child : item->Children()[0]->Children()) {
      if (child->As<NumberPicker>() == nullptr)
        text += " ";
      else
        text +=
            child->HasState(ControlState::Selected) ? "[" + TextOf(*child) + "]" : TextOf(*child);
    }
    return text;
  }

  DateTimeItem* item = nullptr;
  EFI_TIME reported{};
};

TEST_F(Pickers, StepByKeyClickAndDrag) {
  auto& picker = *Show(u"<NumberPicker width='100' height='168'/>")->As<NumberPicker>();
  const char16_t* const list[] = {u"a", u"b", u"c", u"d", nullptr};
  picker.SetAttribute(u"list", test::Must(Format(u"0x%p", &list)));
  picker.SetAttribute(u"currentindex", u"3");
  EXPECT_EQ(TextOf(picker, u"PreviousValue") + TextOf(picker) + TextOf(picker, u"NextValue"),
            "cda");
  EXPECT_EQ(picker.SetPickerIndex(4), EFI_INVALID_PARAMETER);

  std::string chosen;
  picker.valueChangedHook = [&](NumberPicker& self, int32_t) { chosen += TextOf(self); };
  Click({50, 80});
  Scan(SCAN_UP);
  Scan(SCAN_DOWN);
  Type(u"--+");
  // From d, the click in the middle reports nothing. Up gives a, down d, the two minus keys c and
  // b, and plus c.
  EXPECT_EQ(std::exchange(chosen, {}), "adcbc");

  Click({50, 10});
  Click({50, 160});
  Drag({50, 10}, {50, 160});
  Drag({50, 80}, {50, 68});
  Drag({50, 80}, {50, 85});
  Drag({50, 80}, {50, 84});
  // The arrows give d and c. Pressing one and letting go on the other does nothing. A step takes 5
  // pixels: 12 upwards are two steps from c to a with one report, 5 downwards one step to d, and 4
  // none.
  EXPECT_EQ(std::exchange(chosen, {}), "dcad");

  // Without wrapping, a step past either end changes nothing and reports nothing.
  picker.SetWrap(false);
  Scan(SCAN_UP);
  Drag({50, 80}, {50, 90});
  Drag({50, 80}, {50, 95});
  Scan(SCAN_DOWN);
  Type(u"-");
  // 10 pixels go back two steps from d to b; 15 would be three, but stop at a.
  EXPECT_EQ(chosen, "ba");
  EXPECT_EQ(TextOf(picker), "a");
  EXPECT_EQ(TextOf(picker, u"PreviousValue"), "");
}

TEST_F(Pickers, TheDayFollowsTheMonth) {
  Open(u"<DateItem/>", {.Year = 2024, .Month = 1, .Day = 31});
  EXPECT_EQ(Shown(), "[JAN] 31 2024");
  Scan(SCAN_F6);
  EXPECT_EQ(Shown(), "[FEB] 29 2024");
  EXPECT_PICTURE(Screen().Cropped({0, 0, 526, 168}), "date_item");

  Click(CenterOf(*Find(u"Year").FindChild(u"DownArrow")));
  EXPECT_EQ(Shown(), "FEB 28 [2023]");
  Scan(SCAN_LEFT);
  Scan(SCAN_UP);
  EXPECT_EQ(Shown(), "FEB [01] 2023");
  Scan(SCAN_F5);
  // F5 steps back from 1 and wraps to 28, the end of this February, just as the step up had
  // wrapped from 28 to 1.
  EXPECT_EQ(std::tuple(reported.Year, reported.Month, reported.Day), std::tuple(2023, 2, 28));
}

TEST_F(Pickers, TakeTypedDigitsWhenTheyAreValid) {
  const std::pair<StringView, std::string> times[] = {
      {u"2", "[2] 20 30"},      {u"5", "[10] 20 30"},  {u"07", "[07] 20 30"},
      {u"\r4\r", "07 04 [30]"}, {u"1x", "07 04 [30]"}, {u"9\r", "07 04 [09]"},
  };
  Open(u"<TimeItem/>", {.Hour = 10, .Minute = 20, .Second = 30});
  // Each entry goes on from the one before. A 2 may begin 20 to 23 and waits; 25 is no hour, so 10
  // returns. Two digits that fit are taken at once, Enter takes a single one and moves on, and the
  // x discards the waiting 1.
  for (const auto& [typed, shown] : times) {
    Type(typed);
    EXPECT_EQ(Shown(), shown);
  }
  EXPECT_EQ(std::tuple(reported.Hour, reported.Minute, reported.Second), std::tuple(7, 4, 9));

  const std::pair<StringView, std::string> dates[] = {
      {u"2", "[2] 31 2024"},      {u"\r", "[JAN] 31 2024"}, {u"3\r", "MAR [31] 2024"},
      {u"\t201", "MAR 31 [201]"}, {u"5", "MAR 31 [2015]"},  {u"1999", "MAR 31 [2015]"},
  };
  Open(u"<DateItem/>", {.Year = 2024, .Month = 1, .Day = 31});
  // Enter refuses month 2, since February has no 31st, and stays on the month. 1999 is refused
  // too.
  for (const auto& [typed, shown] : dates) {
    Type(typed);
    EXPECT_EQ(Shown(), shown);
  }
  // Enter in the last part took the waiting 9 and did not accept the whole item as well.
  EXPECT_THAT(notifications, IsEmpty());
}

TEST_F(Pickers, KeepTabUntilTheLastPartWhereEnterAccepts) {
  Open(u"<TimeItem name='time' height='168'/><Button name='ok' pos='0,200,50,230'/>", {});
  const auto wantsTab = [this] { return item->WindowProc(msg::GetDialogCode, key::Tab, 0) != 0; };
  EXPECT_TRUE(wantsTab());
  Scan(SCAN_RIGHT, 3);
  // On the last part the item no longer asks for Tab, so the key can move the focus on.
  EXPECT_FALSE(wantsTab());
  Type(u"\r4");
  EXPECT_THAT(notifications, ElementsAre(Notification{msg::ValueAccepted, u"time"}));

  Find(u"ok").Focus();
  EXPECT_EQ(Focused(), "ok");
  EXPECT_EQ(Shown(), "00 00 00");
  Click(CenterOf(Find(u"Minute")));
  EXPECT_EQ(Focused(), "time");
  EXPECT_EQ(Shown(), "00 [00] 00");
}

TEST_F(Pickers, LetTheUserMendADateThatWasStoredWrong) {
  Open(u"<DateItem/>", {.Year = 1970, .Month = 200, .Day = 31});
  // Month 200 and year 1970 have no text in their pickers and show as empty.
  EXPECT_EQ(Shown(), "[] 31 ");
  // No day makes February 1970 valid, so the day stays as it was.
  Scan(SCAN_UP, 2);
  EXPECT_EQ(std::tuple(reported.Year, reported.Month, reported.Day), std::tuple(1970, 2, 31));
  Scan(SCAN_RIGHT, 2);
  Scan(SCAN_UP);
  // A step up turns 1970 into 2000, a leap year, so the day can at last be corrected to 29.
  EXPECT_EQ(Shown(), "FEB 29 [2000]");
}

// Each control below `control`, depth first: its class, name, place, visibility and text.
std::string TreeOf(const Control& control) {
  std::string tree;
  for (Control* child : control.Children()) {
    const Rect rect = child->ScreenRect();
    const Label* label = child->As<Label>();
    tree += "(" + test::ToUtf8(child->GetClass().name) + " '" + test::ToUtf8(child->Name()) + "' " +
            std::to_string(rect.left) + "," + std::to_string(rect.top) + "," +
            std::to_string(rect.right) + "," + std::to_string(rect.bottom) +
            (child->IsVisible() ? "" : " hidden") +
            (label != nullptr ? " '" + test::ToUtf8(label->Text()) + "'" : "") + TreeOf(*child) +
            ")";
  }
  return tree;
}

// Gives every control below `control` other attributes, as a user of the controls might.
void ChangeAll(Control& control) {
  for (Control* child : control.Children()) {
    ChangeAll(*child);
    for (const auto& [name, value] : {std::pair{u"name", u"changed"},
                                      {u"text", u"changed"},
                                      {u"background-color", u"0xFF00FF00"},
                                      {u"height", u"7"},
                                      {u"visibility", u"false"}})
      child->SetAttribute(name, value);
  }
}

// The pickers, switches and scroll bars load their templates from a parse that the first load
// keeps. Every load must make what a fresh parse of the template makes, the same controls with the
// same attributes, however the controls of an earlier load were changed since.
TEST_F(Pickers, LoadATemplateAsAFreshParseOfItLoadsIt) {
  constexpr Template Templates[] = {NumberPickerMarkup, DateItemMarkup, TimeItemMarkup,
                                    SwitchMarkup, ScrollBarMarkup};
  const auto load = [this](Template markup, auto loader) {
    Control* root = Show(u"<Control width='640' height='400'/>");
    loader(markup, *root);
    Pump();
    return std::pair{root, TreeOf(*root)};
  };
  for (const Template markup : Templates) {
    const auto fresh = [](Template text, Control& root) { LoadMarkup(text, root); };
    const auto kept = [](Template text, Control& root) { LoadBuiltInMarkup(text, root); };
    const std::string freshTree = load(markup, fresh).second;
    const test::Picture freshPicture = Screen();
    // An empty tree would let the comparisons below hold without a single control.
    ASSERT_THAT(freshTree, testing::HasSubstr("("));

    // The second round loads after ChangeAll has altered the controls of the first.
    for (int round = 0; round < 2; ++round) {
      const auto [root, tree] = load(markup, kept);
      EXPECT_EQ(tree, freshTree) << markup << " round " << round;
      EXPECT_EQ(Screen(), freshPicture) << markup << " round " << round;
      ChangeAll(*root);
      Pump();
    }
  }
  // The loads of the test and of the controls shared one parse of each template.
  for (const Template markup : Templates)
    EXPECT_EQ(std::ranges::count(Toolkit().templates, markup, &ParsedTemplate::source), 1)
        << markup;
}

}  // namespace
}  // namespace qyx::canvas
