// Rows, columns and scrolling.
#include "displayengine/toolkit/controls/scroll_bar.h"
#include "displayengine/toolkit/drawing/palette.h"
#include "tests/displayengine/toolkit/toolkit_test.h"

namespace qyx::canvas {
namespace {

using Layouts = ToolkitTest;

TEST_F(Layouts, AColumnSharesWhatIsLeft) {
  Show(
      uR"(
    <VerticalLayout name='column' width='100' height='250' child-padding='10'>
      <Control name='a'/><Control name='b' height='50' width='30'/>
      <Control height='99' visibility='false'/>
      <Control name='float' float='true' pos='5,6,15,16'/><Control name='c'/>
    </VerticalLayout>)");
  // The hidden child takes neither space nor a gap, and the floating one goes by its pos, so 250 -
  // 2 * 10 - 50 = 180 is shared by a and c, 90 each.
  EXPECT_EQ(RectOf(u"a"), (Rect{0, 0, 100, 90}));
  EXPECT_EQ(RectOf(u"b"), (Rect{0, 100, 30, 150}));
  EXPECT_EQ(RectOf(u"c"), (Rect{0, 160, 100, 250}));
  EXPECT_EQ(RectOf(u"float"), (Rect{5, 6, 15, 16}));

  Set(u"a", u"height='20'");
  Set(u"c", u"height='match_parent'");
  EXPECT_EQ(RectOf(u"c"), (Rect{0, 90, 100, 250}));

  Set(u"c", u"height='5'");
  Set(u"column", u"width='wrap_content' height='wrap_content' padding='1,2,3,4'");
  // The width is that of b plus the padding, 30 + 2 + 4. The height is 1 + 20 + 10 + 50 + 10 + 5 +
  // 3 = 99.
  EXPECT_EQ(RectOf(u"column"), (Rect{0, 0, 36, 99}));
}

TEST_F(Layouts, ARowGivesItsFreeWidthToTheChildThatMatchesIt) {
  Toolkit().layoutTrace = true;
  Show(
      uR"(
    <Control><HorizontalLayout name='row' width='300' height='40' child-padding='10'>
      <Control width='50' height='9'/><Control name='b' width='-1'/><Control name='c' width='70'/>
    </HorizontalLayout></Control>)");
  EXPECT_EQ(RectOf(u"b"), (Rect{60, 0, 220, 40}));
  EXPECT_EQ(RectOf(u"c"), (Rect{230, 0, 300, 40}));
  EXPECT_EQ(StringView{Toolkit().layoutTraceLine.data()}, u"--");

  Set(u"row", u"width='-2' height='-2'");
  // While the row wraps, a child that matches its width has nothing to match: 50 + 10 + 70 = 130
  // counts neither b nor a second gap.
  EXPECT_EQ(RectOf(u"row"), (Rect{0, 0, 130, 9}));
}

// 1000 pixels too many in a view of 200: 166 lines of 6 pixels, and a thumb of 34.
class Scrolling : public ToolkitTest {
 public:
  Scrolling() {
    Show(
        uR"(
      <VerticalLayout name='view' width='100' height='200' vscrollbar='true'>
        <Control name='content' height='1200'><Button name='button' pos='5,90,50,130'/></Control>
      </VerticalLayout>)");
  }
  ScrollBar& Bar() { return *Find(u"view").VerticalScrollBar(); }
  int32_t Scrolled() { return -RectOf(u"content").top; }
};

TEST_F(Scrolling, ByTheThumbReachesBothEndsExactly) {
  EXPECT_EQ(Bar().ScreenRect(), (Rect{90, 0, 100, 200}));
  EXPECT_EQ(Bar().ThumbRect(), (Rect{0, 0, 10, 34}));
  Hold({95, 10});
  // The x far outside the bar does not matter. 50 pixels down are 50 lines, so 300 pixels of
  // content.
  Hold({300, 60});
  Wait(1s);
  EXPECT_EQ(Scrolled(), 300);
  EXPECT_EQ(Screen().At(95, 49), palette::ScrollTrack);
  EXPECT_EQ(Screen().At(95, 50), palette::ScrollThumb);
  Hold({95, 390});
  // The end of the track takes in what whole lines leave over: 166 * 6 would be just 996.
  EXPECT_EQ(Scrolled(), 1000);
  EXPECT_EQ(Bar().ThumbRect(), (Rect{0, 166, 10, 200}));
  Hold({95, 0});
  MovePointer({95, 0});
  MovePointer({95, 100});
  EXPECT_EQ(Scrolled(), 0);
}

TEST_F(Scrolling, ByTheTrackRepeatsUntilTheThumbArrives) {
  Hold({95, 100});
  Wait(200ms);
  // By 200 ms there was one step of 6, by 300 ms two more, so the repeating begins after a pause.
  // It stops at 72, where the thumb from 72 to 106 covers the pointer; at 66 it would end at 100,
  // just short of it.
  EXPECT_EQ(Bar().ScrollPosition(), 6);
  Wait(100ms);
  EXPECT_EQ(Bar().ScrollPosition(), 18);
  Wait(2s);
  EXPECT_EQ(Bar().ScrollPosition(), 72);
  Hold({95, 5});
  Wait(50ms);
  MovePointer({95, 5});
  Wait(1s);
  EXPECT_EQ(Bar().ScrollPosition(), 66);
}

TEST_F(Scrolling, ByTheContentTakesOverAPressThatStrays) {
  // 10 pixels are still a click of the button, 20 are a scroll. The distance counts from the press
  // in whole lines: 23 pixels give 3 lines, 32 give 5. The button then reports no click.
  Drag({20, 120}, {20, 110});
  EXPECT_EQ(Scrolled(), 0);
  EXPECT_EQ(TakeNotifications().size(), 1u);

  Hold({20, 120});
  Hold({20, 100});
  EXPECT_EQ(Scrolled(), 18);
  Hold({20, 97});
  EXPECT_EQ(Scrolled(), 18);
  Hold({20, 88});
  MovePointer({20, 88});
  MovePointer({20, 20});
  EXPECT_EQ(Scrolled(), 30);
  EXPECT_THAT(notifications, IsEmpty());
}

TEST_F(Scrolling, EndsWhenTheCaptureIsTakenAway) {
  Hold({20, 180});
  Hold({20, 150});
  manager.ReleaseCapture();
  manager.SendMessage(Find(u"view").GetWindow(), msg::ScreenPointerMove, 0, PointParam({20, 20}));
  Pump();
  EXPECT_EQ(Scrolled(), 30);
}

TEST_F(Scrolling, FollowsContentThatShrinks) {
  Set(u"view", u"vscrollbarpos='999'");
  Set(u"content", u"height='300'");
  // 300 - 200 leaves 100 pixels to scroll, so the offset is brought back to the new end.
  EXPECT_EQ(Scrolled(), 100);
  EXPECT_EQ(Bar().ThumbRect().bottom, 200);
  Set(u"content", u"height='200'");
  EXPECT_EQ(Scrolled(), 0);
  EXPECT_FALSE(Bar().IsVisible());
}

TEST_F(Scrolling, ShowsItsBarAgainAtTheWidthThatWasSet) {
  const std::pair<StringView, int32_t> cases[] = {
      {u"width='16' displayscrollbar='true'", 16},
      {u"displayscrollbar='false'", 0},
      {u"displayscrollbar='true'", 10},
  };
  // Each case starts from the bar as the one before left it. The width of 16 is gone once the bar
  // was hidden, and the bar returns at the 10 it began with.
  for (const auto& [attributes, width] : cases) {
    ApplyAttributeList(&Bar(), attributes);
    Pump();
    EXPECT_EQ(Bar().ScreenRect().Width(), width) << test::ToUtf8(attributes);
  }
}

TEST_F(Scrolling, WorksWithABarTooLowForItsThumb) {
  for (const StringView height : {u"height='27'", u"height='26'", u"height='25'", u"height='1'"}) {
    Set(u"view", height);
    Set(u"view", u"vscrollbarpos='1'");
    // Position 1 is already the end here; at height 1 that one step crosses all 1199 hidden
    // pixels.
    EXPECT_EQ(RectOf(u"content").bottom, RectOf(u"view").bottom);
    Set(u"view", u"vscrollbarpos='0'");
    EXPECT_EQ(Scrolled(), 0);
  }
}

TEST_F(Scrolling, AScrollViewMakesRoomForItsBarAndTakesArrowKeys) {
  Show(
      uR"(
    <ScrollView name='view' width='100' height='200' vscrollbar='true'
                scrollbarThumbVertical="background-color='0xFF0000FF'">
      <Control name='content' height='600'/>
    </ScrollView>)");
  EXPECT_EQ(RectOf(u"content"), (Rect{0, 0, 90, 600}));
  EXPECT_EQ(Screen().At(95, 5), 0xFF0000FF);
  Find(u"view").Focus();
  Scan(SCAN_DOWN, 3);
  Scan(SCAN_UP);
  // Three steps down and one up leave two, each of three lines of 3 pixels.
  EXPECT_EQ(Scrolled(), 2 * 3 * 3);

  Set(u"content", u"height='50'");
  EXPECT_EQ(RectOf(u"content"), (Rect{0, 0, 100, 50}));
  EXPECT_EQ(Screen().At(95, 5), White);
}

}  // namespace
}  // namespace qyx::canvas
