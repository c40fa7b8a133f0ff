// Labels, buttons, edits and switches.
#include "displayengine/toolkit/controls/button.h"
#include "displayengine/toolkit/controls/edit.h"
#include "displayengine/toolkit/controls/switch.h"
#include "displayengine/toolkit/drawing/theme.h"
#include "include/setup_pointer.h"
#include "platform/runtime/thunk.h"
#include "tests/displayengine/toolkit/toolkit_test.h"
#include "tests/support/secret_watch.h"

namespace qyx::canvas {
namespace {

using Controls = ToolkitTest;
using Labels = ToolkitTest;
using Buttons = ToolkitTest;
using Switches = ToolkitTest;

TEST_F(Labels, MeasureTheirText) {
  const int32_t width = TextExtent(20, u"two words").width;
  // The space on offer is 60 by 100. The padding adds 2 + 4 = 6 across and 1 + 3 = 4 down, so one
  // line of 20 is 24 high and two are 44. A width of -1 takes what is offered, 60 - 6 = 54 for an
  // empty text. The huge font size is 2^32 + 20: it ends at 255, where wrapping round would give
  // 20.
  const std::pair<StringView, Size> cases[] = {
      {u"width='-2' height='-2' text=''", {1, 20}},
      // A size past 32 bits would otherwise wrap round to a small one.
      {u"width='-2' height='-2' text='' font-size='4294967316'", {1, 255}},
      {u"width='-1' height='-1' text=''", {54, 96}},
      {u"width='-2' height='9'", {width + 6, 9}},
      {u"width='-2' height='9' max-width='40'", {40, 9}},
      {u"width='-2' height='-2'", {0, 44}},
      {u"width='300' height='-2'", {300, 24}},
      {u"width='300' height='-2' min-height='50'", {300, 50}},
      {u"width='-1' height='-2' text-align='singleline|center'", {0, 24}},
      {u"height='-2'", {0, 20}},
      {u"width='-1' height='-1'", {60, 100}},
      {u"width='300' height='-2' show_html_text='true' text='<f 30>big</f>'", {300, 34}},
  };
  for (const auto& [attributes, size] : cases) {
    // A fresh label for each case, whose attributes then override those in the markup.
    Control* label = Show(u"<Label text='two words' font-size='20' padding='1,2,3,4'/>");
    ApplyAttributeList(label, attributes);
    EXPECT_EQ(label->MeasureDesiredSize({60, 100}), size) << test::ToUtf8(attributes);
  }
}

TEST_F(Labels, GrowWithTheirText) {
  Show(u"<VerticalLayout><Label name='l' width='-1' height='-2' text='a'/><Control name='next'/>");
  Set(u"l", u"text='a\nb\nc'");
  // Three lines of text push the next control down by three line heights.
  EXPECT_EQ(RectOf(u"next").top, 3 * DefaultFontSize);
}

TEST_F(Labels, ScrollTextThatDoesNotFit) {
  Show(u"<Label name='l' width='30' height='20' text='ab\ncdef' text-align='singleline'/>");
  const auto shown = [this] { return test::ToUtf8(Find<Label>(u"l").ShownText()); };
  Set(u"l", u"marquee='true'");
  Wait(150ms);
  // The line break turns into a space and five spaces follow the text, which makes a ring of 12
  // characters. One step moves the first to the end.
  EXPECT_EQ(shown(), "b cdef     a");
  // Eight more steps make nine, with three of the five spaces in front. The tenth starts over and
  // shows the same as the first.
  Wait(8 * 150ms);
  EXPECT_EQ(shown(), "   ab cdef  ");
  Wait(150ms);
  EXPECT_EQ(shown(), "b cdef     a");

  // Scrolling is switched off and on again around the new width, in the order of the list. At 300
  // the text fits, so it stays as written, line break included.
  Set(u"l", u"marquee='false' width='300' marquee='true'");
  Wait(1s);
  EXPECT_EQ(shown(), "ab\ncdef");
}

TEST_F(Buttons, ClickByEnterOrByAReleaseInside) {
  Show(
      uR"(<Button name='b' pos='10,10,100,40' background-color='0xFF111111'
                   focusbkcolor='0xFF222222'/>)");
  const Notification clicked{msg::Clicked, u"b"};
  EXPECT_EQ(Screen().At(20, 20), 0xFF111111);
  // A press inside released outside, then the reverse: neither is a click. The first press does
  // give the button focus, which is why its colour changes.
  Drag({20, 20}, {200, 200});
  Drag({200, 200}, {20, 20});
  EXPECT_THAT(notifications, IsEmpty());
  EXPECT_EQ(Screen().At(20, 20), 0xFF222222);

  // The second press comes as a double click.
  Click({20, 20});
  Click({20, 20});
  Type(u"\r");
  // Two clicks of the pointer and one Enter.
  EXPECT_THAT(TakeNotifications(), ElementsAre(clicked, clicked, clicked));

  manager.EnableWindow(Find(u"b").GetWindow(), false);
  Click({20, 20});
  EXPECT_THAT(notifications, IsEmpty());
}

TEST_F(Buttons, ShowTheImageOfTheirState) {
  const auto look = [this](StringView images) {
    Set(u"b", images);
    return Screen();
  };
  Show(u"<Button name='b' pos='10,10,200,200' background-color='0xFF111111'/>");
  // The hover and push images are first shown as normal ones, to get pictures that the real states
  // can be compared with.
  const test::Picture hover = look(u"normalimage='@K07Success'");
  const test::Picture push = look(u"normalimage='@K07Failed'");
  const test::Picture normal =
      look(u"normalimage='@K07DialogQuestion' hoverimage='@K07Success' pushimage='@K07Failed'");
  EXPECT_EQ(normal.At(11, 11), White);
  EXPECT_NE(normal, hover);

  MovePointer({20, 20});
  EXPECT_EQ(Screen(), hover);
  Hold({20, 20});
  EXPECT_EQ(Screen(), push);
  // A move with no button down ends the hold, and the next one leaves the button.
  MovePointer({20, 20});
  MovePointer({300, 20});
  EXPECT_EQ(Screen(), normal);

  // A state without an image shows the background, not the image of another state.
  const auto plain = [this] {
    // Gives the bounds of whatever differs from the background within the button, so an empty
    // rectangle means that no image is drawn.
    return Screen().Cropped({10, 10, 200, 200}).BoundsOfAllBut(0xFF111111);
  };
  Set(u"b", u"hoverimage='' pushimage=''");
  MovePointer({20, 20});
  EXPECT_EQ(plain(), Rect{});
  Hold({20, 20});
  EXPECT_EQ(plain(), Rect{});
  MovePointer({20, 20});
  MovePointer({300, 20});
  EXPECT_EQ(Screen(), normal);
}

class Edits : public ToolkitTest {
 public:
  // Builds a new page each time, so a reference from an earlier call must not be used after the
  // next. The button is there to take the focus away.
  UiEdit& Edit(StringView attributes) {
    Show(u"<UiEdit name='e' pos='10,10,300,40'/><Button name='b' pos='310,10,400,40'/>");
    Set(u"e", attributes);
    Find(u"e").Focus();
    return Find<UiEdit>(u"e");
  }
  std::string Text() { return test::ToUtf8(Find<UiEdit>(u"e").Text()); }
};

TEST_F(Edits, FilterWhatIsTyped) {
  // A digit is refused once no number in range can begin with the result. For 100 to 200 the 3 is
  // dropped, 150 stays and 1509 is too large. For 5 to 9 the 1 is dropped. In the 64-bit case the
  // 6 would pass the maximum, the 5 reaches it exactly and the 0 is too much. Hex stops at 16
  // digits, even if they are zeros.
  const std::tuple<StringView, StringView, std::string> cases[] = {
      {u"", u"a\t1 \x1B'<", "a1 '<"},
      {u"maxlength='3' text='a'", u"bcd", "abc"},
      {u"readonly='true' text='ab'", u"c\b", "ab"},
      {u"valuetype='dec' minvalue='100' maxvalue='200'", u"3a-1509", "150"},
      {u"valuetype='dec' minvalue='5' maxvalue='9'", u"17", "7"},
      {u"valuetype='hex' maxvalue='0x1FF'", u"g1xF0f", "1F0"},
      {u"valuetype='dec'", u"1844674407370955161650", "18446744073709551615"},
      {u"valuetype='hex'", u"00000000000000001", "0000000000000000"},
  };
  for (const auto& [attributes, typed, text] : cases) {
    Edit(attributes);
    Type(typed);
    EXPECT_EQ(Text(), text);
  }

  Edit(u"readonly='true' text='ab'");
  // Delete comes as a scan code and not as a character, so it needs a check of its own beside the
  // backspace above.
  Scan(SCAN_DELETE);
  EXPECT_EQ(Text(), "ab");
}

TEST_F(Edits, KeepTheArrowKeysForTheCaret) {
  Edit(u"text='bd'");
  // The caret starts at the end, so Right does nothing and Left puts it between b and d. The text
  // becomes bcd, then yabcd after Home, where the backspace has nothing to remove. Three Lefts
  // stop at the start and Delete takes the y. At the end Delete does nothing, and e completes
  // abcde.
  Scan(SCAN_RIGHT);
  Scan(SCAN_LEFT);
  Type(u"cx\b");
  Scan(SCAN_HOME);
  Type(u"\bya");
  Scan(SCAN_LEFT, 3);
  Scan(SCAN_DELETE);
  Scan(SCAN_END);
  Scan(SCAN_DELETE);
  Type(u"e\r");
  EXPECT_EQ(Text(), "abcde");

  // A new text puts the caret at its end, so the next character follows the z.
  Set(u"e", u"text='z'");
  Type(u"!");
  EXPECT_EQ(Text(), "z!");

  Find(u"b").Focus();
  EXPECT_THAT(notifications, ElementsAre(Notification{msg::EditEntered, u"e"},
                                         Notification{msg::ValueAccepted, u"e"},
                                         Notification{msg::EditLeft, u"e"}));
}

TEST_F(Edits, HideAPasswordAndLeaveNoTraceOfIt) {
  Edit(u"text='******'");
  Pump();
  const test::Picture stars = Screen();

  {
    const test::SecretWatch watch{{u"qzqz"}};
    Edit(u"password='true'");
    // Seven characters less one leave six, to match the six stars in the picture.
    Type(u"qzqzqzq\b");
    EXPECT_EQ(Screen(), stars);
    Set(u"e", u"text=''");
    Type(u"qzqz");
    // Replacing the page removes the edit while the watch still lives, so its clean-up falls
    // within the watched time.
    Show(u"");
  }
  bed.Unload();
}

TEST_F(Edits, ShowCharactersToTheHookOnlyWhileItIsOn) {
  // Adds the length so far to the character, which makes each call visible. The third a comes at
  // length 2 and turns into c, the fourth at length 3 and turns into d. The first two come before
  // the hook is on and stay.
  EditKeyHookProtocol hook{.FilterCharacter = [](char16_t* character, EditValueType, size_t length)
                                                  EFIAPI {
                                                    *character += length;
                                                    return EFI_SUCCESS;
                                                  }};
  ASSERT_OK(InstallProtocol<EditKeyHookProtocol>(hook));
  Edit(u"");
  Type(u"aa");
  Toolkit().editKeyHook = true;
  Type(u"aa");
  EXPECT_EQ(Text(), "aacd");
}

TEST_F(Edits, OpenAndCloseTheScreenKeyboard) {
  // Plays the firmware's pointer driver. Its whole state is one optional point: where the keyboard
  // was opened, or empty while it is closed.
  struct Pointer : SetupPointerProtocol {
    Pointer()
        : SetupPointerProtocol{.StartKeyboard = Thunk<&Pointer::Open>,
                               .CloseKeyboard = Thunk<&Pointer::Close>,
                               .GetKeyboardAttributes = Thunk<&Pointer::Get>} {}
    EFI_STATUS Open(uint64_t x, uint64_t y) {
      at = Point(x, y);
      return EFI_SUCCESS;
    }
    EFI_STATUS Close() {
      at.reset();
      return EFI_SUCCESS;
    }
    EFI_STATUS Get(KeyboardAttributes* attributes) {
      attributes->visible = at.has_value();
      return EFI_SUCCESS;
    }
    std::optional<Point> at;
  } pointer;
  ASSERT_OK(InstallProtocol<SetupPointerProtocol>(pointer));

  // The three ways an edit stops being used: its value is accepted, the focus moves on, or the
  // control itself goes away.
  const std::function<void()> endings[] = {[this] { Type(u"\r"); }, [this] { Find(u"b").Focus(); },
                                           [this] { Show(u""); }};
  for (const auto& end : endings) {
    Edit(u"");
    Click({20, 20});
    // The keyboard opens at the edit's left edge, 10, and 20 below its bottom edge at 40.
    EXPECT_EQ(pointer.at, (Point{10, 60}));
    end();
    EXPECT_FALSE(pointer.at);
  }
}

TEST_F(Switches, ToggleByAClickOrADragPastTheMiddle) {
  // The knob is 37 pixels wide and travels 75.
  Show(u"<Switch name='s' pos='100,100,220,136'/>");
  // Taking the notifications empties the list, so each call counts only those since the last. The
  // knob's left edge is 104 when off and 104 + 75 = 179 when on.
  const auto expect = [this](bool on, size_t clicks) {
    EXPECT_EQ(Find<Switch>(u"s").IsOn(), on);
    EXPECT_EQ(Find(u"CheckboxButton").Children()[0]->ScreenRect().left, on ? 179 : 104);
    EXPECT_EQ(Find<Label>(u"CheckboxText").Text(), on ? u"Enabled" : u"Disabled");
    EXPECT_EQ(TakeNotifications().size(), clicks);
    EXPECT_EQ(manager.GetCapture(), nullptr);
  };
  // Half the travel of 75 is 37 in whole pixels: a drag of 36 falls back and one of 37 switches.
  Drag({110, 110}, {146, 110});
  expect(false, 0);
  Drag({110, 110}, {147, 110});
  expect(true, 1);
  // Moving back by 20 is too little to switch off, and too much to count as a click.
  Drag({190, 110}, {170, 110});
  expect(true, 0);
  Drag({190, 110}, {10, 300});
  expect(false, 1);
  Click({200, 110});
  expect(true, 1);
  // A drag of 2 pixels still counts as a click, so it toggles although it points towards the side
  // the knob is already on.
  Drag({190, 110}, {192, 110});
  expect(false, 1);

  Set(u"s", u"disabled='disabled'");
  Click({200, 110});
  Drag({110, 110}, {200, 110});
  expect(false, 0);
}

TEST_F(Controls, LookAsInTheReference) {
  Show(
      uR"(
    <VerticalLayout padding='8,8,8,8' child-padding='6' width='400' height='270'>
      <Label height='22' text-align='singleline' text-overflow='ellipsis'
             text='A single line that is much too long for its label ends in three dots'/>
      <Label width='-1' height='-2' show_html_text='true' textcolor='0xFF515151'
             text='Text wraps at spaces, and may change <c 0F75BC>colour</c> and <f 28>size</f>.'/>
      <HorizontalLayout height='42' child-padding='6'>
        <Button text='Yes' text-align='center|singleline' background-color='0xFFE5E5E5'/>
        <Label text='right' text-align='right|bottom' background-color='0xFFE5E5E5'/>
        <UiEdit name='e' text='12345' text-align='singleline' padding='0,4,0,4'/>
        <UiEdit text='secret' password='true' text-align='singleline' padding='0,4,0,4'/>
      </HorizontalLayout>
      <HorizontalLayout name='plain' height='36' child-padding='6'/>
      <HorizontalLayout name='fixed' height='36' child-padding='6'/>
    </VerticalLayout>)");
  for (const StringView row : {u"plain", u"fixed"}) {
    // Set before the row's markup is loaded, so the same two switches are built once under each
    // style.
    SetMenuStyleFixed(row == u"fixed");
    LoadMarkup(
        uR"(
      <Switch width='120' checkboxvalue='true' switchcolor='@menucolor'
              switch-textcolor='0xFFFFFFFF'/>
      <Switch width='120' switchcolor='gray'/>)",
        Find(row));
  }
  Find(u"e").Focus();
  // Puts the caret between 3 and 4, where the picture shows it apart from the ends of the text.
  Scan(SCAN_LEFT, 2);
  EXPECT_PICTURE(Screen().Cropped({0, 0, 400, 230}), "basic_controls");
}

}  // namespace
}  // namespace qyx::canvas
