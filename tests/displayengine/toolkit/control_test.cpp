// Loading markup, and what all controls and frames have in common.
#include "displayengine/toolkit/controls/button.h"
#include "displayengine/toolkit/layouts/dialog.h"
#include "displayengine/toolkit/pickers/date_time_item.h"
#include "platform/runtime/print.h"
#include "tests/displayengine/toolkit/toolkit_test.h"

namespace qyx::canvas {
namespace {

using Controls = ToolkitTest;

// The allocation test loads this whole tree. It mixes classes, scroll bars and text so that many
// kinds of allocation get their turn to fail.
constexpr StringView EveryClass =
    uR"(
  <VerticalLayout vscrollbar='true' hscrollbar='true'>
    <HorizontalLayout height='40'><Texture/><Button text='b'/><UiEdit text='e'/></HorizontalLayout>
    <Switch height='30' width='120'/>
    <ScrollView height='30' vscrollbar='true'>
      <Label name='l' text='a b' height='wrap_content' width='match_parent' marquee='true'/>
    </ScrollView>
    <ListView height='30' background-color='0x80FF0000'><Control height='50'/></ListView>
    <DateItem height='168'/>
  </VerticalLayout>)";

TEST_F(Controls, MarkupBecomesATree) {
  // Show returns the first control made at the top level. The unknown element makes no control,
  // and its button goes to the control around it. Frame and DIALOG add no child either, and the
  // stray closing tag is skipped, so the second label becomes a sibling of a.
  Control* first = Show(
      uR"(
    <control name='a'><Unknown name='x'><Button name='b'/></Unknown><Label name='c'/></control>
    <Frame name='x'/><DIALOG name='x'/></Control><Label name='c' user_data='second'/>)");
  EXPECT_THAT(frame->Children(), ElementsAre(first, testing::_));
  EXPECT_THAT(first->Children(), ElementsAre(&Find<Label>(u"b"), &Find(u"c")));
  EXPECT_EQ(frame->FindControl(u"x"), nullptr);
  EXPECT_EQ(first->As<Label>(), nullptr);
  EXPECT_FALSE(first->SetAttribute(u"text", u"not a label"));

  // The first control of a name keeps it, whatever becomes of the second.
  frame->RemoveChild(*frame->Children().back());
  EXPECT_EQ(frame->FindControl(u"c"), first->Children().back());
  first->RemoveAll();
  EXPECT_EQ(frame->FindControl(u"c"), nullptr);
}

TEST_F(Controls, OnlyCodeCanPassAnAddress) {
  const EFI_TIME time{.Year = 2024, .Month = 1, .Day = 1};
  const String address = test::Must(Format(u"0x%p", &time));
  auto* item = Show(test::Must(Format(u"<DateItem efitime='%s'/>", address)))->As<DateItem>();
  // Markup and an attribute list must both leave efitime alone, so the year is still 0. The direct
  // call to SetAttribute does hand the address over.
  ApplyAttributeList(item, test::Must(Format(u"efitime='%s'", address)));
  EXPECT_EQ(item->Value().Year, 0);
  item->SetAttribute(u"efitime", address);
  EXPECT_EQ(item->Value().Year, 2024);

  // Nothing is compared here: the test may crash if either number is followed as a pointer.
  Show(u"<NumberPicker list='0x10' background-image='0x10'/>");
}

TEST_F(Controls, ChildrenAreStackedInsideThePadding) {
  Show(
      uR"(
    <Control name='box' pos='10,20,310,220' padding='10,20,30,40'>
      <Control name='all'/>
      <Control name='placed' pos='5,40,30,65'/>
      <Control name='wide' width='match_parent' height='7' width='nonsense'/>
      <Control name='wrapped' width='wrap_content' height='-2' padding='1,2,3,4' min-height='30'>
        <Control width='50' height='8'/><Control width='90' height='90' float='true'/>
      </Control>
    </Control>)");
  // Padding is read as top, right, bottom, left, so the inner area runs from 10 + 40 and 20 + 10
  // to 310 - 20 and 220 - 30. A pos counts from the edge of the box instead, without the padding:
  // 10 + 5 and 20 + 40.
  EXPECT_EQ(RectOf(u"all"), (Rect{50, 30, 290, 190}));
  EXPECT_EQ(RectOf(u"placed"), (Rect{15, 60, 40, 85}));
  EXPECT_EQ(RectOf(u"wide"), (Rect{50, 30, 290, 37}));
  // The width is 50 + 2 + 4 = 56, as the floating child of 90 does not count. The height -2 wraps
  // too, and its 8 + 1 + 3 = 12 is raised to the minimum of 30.
  EXPECT_EQ(RectOf(u"wrapped"), (Rect{50, 30, 106, 60}));

  Set(u"placed", u"pos='-5,1,20,11'");
  EXPECT_EQ(RectOf(u"placed"), (Rect{30, 21, 55, 31}));

  // Nothing on the screen is dirty yet when a control is added.
  LoadMarkup(u"<Control name='late' height='5'/>", Find(u"box"));
  Pump();
  EXPECT_EQ(RectOf(u"late"), (Rect{50, 30, 290, 35}));
}

TEST_F(Controls, PaintInOrderAndClipTheirChildren) {
  Show(
      uR"(
    <Control pos='10,10,110,110' background-color='0xFF0000FF'>
      <Control name='child' pos='50,50,200,200' background-color='0xFF00FF00'/>
      <Control pos='1,1,20,20' background-color='0x80FF0000'/>
    </Control>)");
  EXPECT_EQ(Screen().BoundsOfAllBut(White), (Rect{10, 10, 110, 110}));
  EXPECT_EQ(Screen().At(100, 100), 0xFF00FF00);
  // Red of alpha 0x80 over opaque blue leaves 0x80 of red and 0xFF - 0x80 = 0x7F of blue.
  EXPECT_EQ(Screen().At(15, 15), 0xFF80007F);

  Set(u"child", u"visibility='false'");
  EXPECT_EQ(Screen().At(100, 100), 0xFF0000FF);

  const test::Picture buffered = Screen();
  // From here on the frame paints without its buffer. Hiding the child must uncover the same
  // pixels as before, so the last picture has to equal the one kept.
  frame->GetPaintManager().doubleBuffered = false;
  Set(u"child", u"visibility='true'");
  EXPECT_EQ(Screen().At(100, 100), 0xFF00FF00);
  Set(u"child", u"visibility='false'");
  EXPECT_EQ(Screen(), buffered);
}

TEST_F(Controls, RepaintOnlyWhatChanges) {
  Show(u"<VerticalLayout><Label name='a' height='30'/><Label name='b' height='30' width='90'/>");
  TakeSentAreas();
  Set(u"b", u"text='new'");
  EXPECT_THAT(TakeSentAreas(), ElementsAre(Rect{0, 30, 90, 60}));
  // The same values again send nothing, and the second of waiting shows that no late repaint
  // follows.
  Set(u"b", u"text='new' height='30' visibility='true'");
  Wait(1s);
  EXPECT_THAT(TakeSentAreas(), IsEmpty());
}

TEST_F(Controls, ArrowKeysMoveTheFocusOnce) {
  Show(
      uR"(
    <Button name='aside' pos='110,95,200,120'/><Button name='top' pos='10,10,100,40'/>
    <Button name='middle' pos='10,50,100,80'/><Button pos='10,85,100,90' visibility='false'/>
    <Label pos='10,90,100,99'/><Button name='bottom' pos='10,100,100,130'/>)");
  // From bottom, up skips the hidden button and the label and reaches middle. Up from top finds
  // nothing and stays. Aside spans 95 to 120, which overlaps bottom but not middle, so left from
  // it leads to bottom.
  Find(u"bottom").Focus();
  for (const auto& [scanCode, name] : {std::pair{SCAN_UP, "middle"},
                                       {SCAN_UP, "top"},
                                       {SCAN_UP, "top"},
                                       {SCAN_RIGHT, "aside"},
                                       {SCAN_LEFT, "bottom"}}) {
    Scan(scanCode);
    EXPECT_EQ(Focused(), name);
  }
}

TEST_F(Controls, FollowAFrameThatIsResized) {
  Show(u"<Control name='all' background-color='0xFF00FF00'/>");
  frame->SetControlRect({20, 10, 120, 60});
  Pump();
  EXPECT_EQ(RectOf(u"all"), (Rect{20, 10, 120, 60}));
  EXPECT_EQ(Screen().BoundsOfAllBut(0xFF000000), (Rect{20, 10, 120, 60}));
}

TEST_F(Controls, ADialogSeesMessagesFirstAndMayCloseItself) {
  class Question : public Dialog {
   public:
    explicit Question(std::vector<uint32_t>& keys)
        : Dialog("<Button name='ok' background-color='0xFF0000FF'/>"), keys_(keys) {}

    bool DialogProc(MessageId message, WParam wParam, LParam) override {
      if (message == msg::KeyDown)
        keys_.push_back(wParam);
      if (message != msg::Clicked)
        return message == msg::Destroy;
      // This destroys the dialog's own window while its DialogProc is still running, so nothing
      // after the call touches a member.
      FindProtocol<WindowManagerProtocol>()->DestroyWindow(GetWindow());
      return true;
    }

   private:
    std::vector<uint32_t>& keys_;
  };

  std::vector<uint32_t> keys;
  ASSERT_NE(CreateFrame<Question>({100, 100, 200, 150}, keys), nullptr);
  Scan(SCAN_DOWN);
  EXPECT_THAT(keys, ElementsAre(key::Down));
  EXPECT_EQ(Screen().BoundsOfAllBut(White), (Rect{100, 100, 200, 150}));
  Click({150, 120});
  EXPECT_EQ(Screen().BoundsOfAllBut(White), Rect{});
}

TEST_F(Controls, SurviveEveryFailedAllocationAndLeakNothing) {
  const auto exercise = [this] {
    // CreateFrame may give null when an allocation fails. The results of the two loads are ignored
    // because either may fail as well.
    if (auto* other = CreateFrame<Frame>({0, 0, 200, 300})) {
      LoadMarkup(EveryClass, *other);
      CreateChildControl(u"Label", *other);
      Pump();
      manager.DestroyWindow(other->GetWindow());
    }
    Pump();
  };
  // The first round fills the caches of images and glyphs.
  exercise();
  const size_t held = bed.memory.LiveAllocations();
  // A round with fewer than nth allocations injects no failure and ends the loop; if a round makes
  // 300, that is round 301. The test for 1 lets the first round start before any failure was
  // injected.
  for (size_t nth = 1; nth == 1 || bed.memory.InjectedFailures() != 0; ++nth) {
    bed.memory.FailAllocation(nth);
    exercise();
    ASSERT_EQ(bed.memory.LiveAllocations(), held) << nth;
  }
}

}  // namespace
}  // namespace qyx::canvas
