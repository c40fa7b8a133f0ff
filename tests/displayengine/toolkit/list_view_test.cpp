/*
 * Drives a ListView through keys, clicks, drags and direct calls, and checks its selection,
 * scrolling, grid and reordering. Make must run first: it shows the list and a button below it,
 * hooks activation into activated, and focuses the list. Fill numbers the items in their user
 * data, so Order tells how swaps have moved them, while ItemAt and the selection go by position.
 * The list begins at y 100, which is the difference between pointer positions and places in it.
 */
#include "displayengine/toolkit/layouts/list_view.h"

#include "displayengine/toolkit/controls/scroll_bar.h"
#include "platform/runtime/print.h"
#include "tests/displayengine/toolkit/toolkit_test.h"

namespace qyx::canvas {
namespace {

// Five items of 40 pixels fit the list. Each has its number as user data, and a handle at x 150.
class Lists : public ToolkitTest {
 public:
  void Make(int count, StringView attributes = u"") {
    Show(
        uR"(<ListView name='list' pos='0,100,200,300' vscrollbar='true'/>
             <Button name='below' pos='0,350,200,380'/>)");
    list = &Find<ListView>(u"list");
    list->itemActivatedHook = [this](ListView&, Control&, int32_t i) { activated.push_back(i); };
    // Attributes go in before the items, so these join a list that already has its layout. With a
    // count of 0 there is nothing to select yet, and the caller adds its own items.
    Set(u"list", attributes);
    Fill(count);
    list->SetSelection(0);
    list->Focus();
    Pump();
  }

  void Fill(int count) {
    list->RemoveAll();
    for (int i = 0; i < count; ++i) {
      LoadMarkup(
          uR"(<HorizontalLayout height='40' background-color='0xFFFFFFFF'>
                       <Label width='140'/><Texture name='SortIcon' width='40'/>)",
          *list)
          ->SetUserData(i);
    }
  }

  void Disable(int32_t index) { list->ItemAt(index)->AddState(ControlState::DisabledItem); }
  int32_t TopOf(int32_t index) { return list->ItemAt(index)->RectInParent().top; }

  std::vector<intptr_t> Order() {
    std::vector<intptr_t> order;
    for (const Control* item : list->Children())
      order.push_back(item->UserData());
    return order;
  }

  ListView* list = nullptr;
  std::vector<int32_t> activated;
};

TEST_F(Lists, ArrowKeysSkipDisabledItemsAndLeaveAtTheEnd) {
  Make(4);
  Disable(1);
  Disable(3);
  std::vector<int32_t> changes;
  list->selectionChangedHook = [&](ListView&, Control&, int32_t i) { changes.push_back(i); };
  Scan(SCAN_DOWN);
  EXPECT_FALSE(list->ItemAt(0)->HasState(ControlState::Selected));
  EXPECT_TRUE(list->ItemAt(2)->HasState(ControlState::Selected | ControlState::Focused));
  list->SetSelection(3);
  list->SetSelection(4);
  list->SetSelection(1, ListView::Search::Backward);
  list->SetSelection(1);
  // 3 is disabled with none after it and 4 does not exist, so neither call changes anything.
  // Searching backward from the disabled 1 finds 0, forward finds 2.
  EXPECT_THAT(changes, ElementsAre(2, 0, 2));

  Type(u"\r");
  EXPECT_THAT(activated, ElementsAre(2));
  Scan(SCAN_DOWN);
  EXPECT_EQ(Focused(), "below");
  EXPECT_FALSE(list->ItemAt(2)->HasState(ControlState::Focused));

  list->RemoveChild(*list->ItemAt(0));
  EXPECT_EQ(list->GetSelection(), 1);
  list->RemoveAll();
  EXPECT_EQ(list->GetSelection(), ListView::NoItem);
}

TEST_F(Lists, MovingTheSelectionRepaintsTwoItems) {
  Make(20);
  TakeSentAreas();
  Scan(SCAN_DOWN);
  // Items 0 and 1 touch, so their areas arrive as one. It ends at 190 because the bar beside them
  // did not move.
  EXPECT_THAT(TakeSentAreas(), ElementsAre(Rect{0, 100, 190, 180}));
}

TEST_F(Lists, KeepTheWholeSelectedItemInView) {
  Make(40);
  for (const uint16_t scanCode : {SCAN_DOWN, SCAN_UP}) {
    for (int i = 1; i < 40; ++i) {
      Scan(scanCode);
      ASSERT_EQ(list->GetSelection(), scanCode == SCAN_DOWN ? i : 39 - i);
      ASSERT_TRUE(ContainsRect(list->ScreenRect(), list->SelectedItem()->ScreenRect())) << i;
    }
  }

  // Also one that is selected before it has a place; but a scrolled list stays as it is.
  for (const int32_t index : {30, 0}) {
    Fill(40);
    list->SetSelection(index);
    Pump();
    // In the second round item 0 is selected, yet 30 must still be in view. Item 0 is then far
    // above the view, and Enter activates nothing.
    EXPECT_TRUE(ContainsRect(list->ScreenRect(), list->ItemAt(30)->ScreenRect()));
  }
  Type(u"\r");
  EXPECT_THAT(activated, IsEmpty());
}

TEST_F(Lists, PageFirstWithinTheViewAndThenByViews) {
  Make(14);
  Disable(9);
  // Each entry has the selection and the item then at the top of the view. 9 is disabled, so the
  // second page stops at 8 in the view of 5 to 9, and the first page up goes to 10.
  for (const auto [scanCode, selection, top] : {std::tuple{SCAN_PAGE_DOWN, 4, 0},
                                                {SCAN_PAGE_DOWN, 8, 5},
                                                {SCAN_PAGE_DOWN, 13, 9},
                                                {SCAN_PAGE_DOWN, 13, 9},
                                                {SCAN_PAGE_UP, 10, 9},
                                                {SCAN_PAGE_UP, 4, 4},
                                                {SCAN_PAGE_UP, 0, 0},
                                                {SCAN_PAGE_UP, 0, 0}}) {
    Scan(scanCode);
    EXPECT_EQ(list->GetSelection(), selection);
    EXPECT_NEAR(TopOf(top), 0, list->VerticalScrollBar()->LineSize()) << selection;
  }
}

TEST_F(Lists, AClickActivatesAndADragDoesNot) {
  Make(20);
  Disable(3);
  MovePointer({50, 150});
  EXPECT_TRUE(list->ItemAt(1)->HasState(ControlState::Hot));
  Click({50, 190});
  EXPECT_FALSE(list->ItemAt(1)->HasState(ControlState::Hot));
  Click({50, 230});
  EXPECT_EQ(list->GetSelection(), 2);

  Drag({50, 290}, {50, 270});
  EXPECT_EQ(list->GetSelection(), 4);
  // The content follows the pointer by its 20 pixels. The item that was pressed is selected but
  // not activated.
  EXPECT_EQ(list->ScrollOffset(), 20);
  EXPECT_THAT(activated, ElementsAre(2));
}

TEST_F(Lists, AGridFillsRowsAndIsCrossedByArrowKeys) {
  Make(0, u"layout='cellspnanning' cellwidth='10' cellheight='4' width='610'");
  for (int i = 0; i < 7; ++i)
    LoadMarkup(u"<Control width='193' height='90'/>", *list);
  list->SetSelection(0);
  Pump();
  EXPECT_EQ(list->ItemAt(2)->RectInParent(), (Rect{406, 0, 599, 90}));
  EXPECT_EQ(list->ItemAt(3)->RectInParent(), (Rect{0, 94, 193, 184}));
  // Three cells of 193 with gaps of 10 fit the 600 pixels beside the bar. Seven cells make three
  // rows, 3 * 90 + 2 * 4 = 278, which is 78 more than the view.
  EXPECT_EQ(list->VerticalScrollBar()->Range(), 78);
  Scan(SCAN_RIGHT);
  Scan(SCAN_DOWN);
  EXPECT_EQ(list->GetSelection(), 4);
  Scan(SCAN_DOWN);
  EXPECT_EQ(TopOf(6), 110);

  // A cell wider than the list wraps even as the first of its row.
  Make(0, u"layout='cellspnanning' cellwidth='10' cellheight='4' width='610'");
  LoadMarkup(u"<Control width='700' height='90'/><Control width='193' height='90'/>", *list);
  Pump();
  EXPECT_EQ(list->ItemAt(0)->RectInParent(), (Rect{0, 94, 700, 184}));
  EXPECT_EQ(list->ItemAt(1)->RectInParent(), (Rect{0, 188, 193, 278}));
}

// The selected look stays while the item's top or bottom is in view.
TEST_F(Lists, ShowTheSelectionWhileAnEdgeOfItIsInView) {
  Make(0);
  LoadMarkup(uR"(<Control height='40'/><Control height='400'/><Control height='40'/>)", *list);
  list->SetSelection(1);
  Pump();
  ASSERT_EQ(list->VerticalScrollBar()->LineSize(), 2);
  // Positions count lines of 2 pixels. The tall item runs from 40 to 440; at 60 the view shows 120
  // to 320, with neither edge in it, and at 140 it shows 280 to 480.
  for (const auto [position, selected] : {std::pair{0, true}, {60, false}, {140, true}}) {
    Set(u"list", test::Must(Format(u"vscrollbarpos='%d'", position)));
    EXPECT_EQ(list->ItemAt(1)->HasState(ControlState::Selected), selected) << position;
  }
}

TEST_F(Lists, AnItemDraggedByItsHandleChangesPlaces) {
  Make(5, u"moveitemsupport='true'");
  list->ItemAt(0)->SetAttribute(u"background-color", u"0xFF0000FF");
  Drag({50, 120}, {50, 200});
  Hold({150, 120});
  Hold({150, 140});
  // 20 pixels are exactly half an item, which is not yet enough to change places; one pixel more
  // is.
  EXPECT_THAT(Order(), ElementsAre(0, 1, 2, 3, 4));
  EXPECT_EQ(Screen().BoundsOfAllBut(White), (Rect{0, 120, 190, 160}));
  Hold({150, 141});
  EXPECT_THAT(Order(), ElementsAre(1, 0, 2, 3, 4));
  Hold({150, 245});
  MovePointer({150, 245});
  EXPECT_THAT(Order(), ElementsAre(1, 2, 3, 0, 4));
  // The item was held 20 pixels below its top, so it is let go at 245 - 20 - 100 = 125 in the list
  // and settles in slot 3, which starts at 120.
  EXPECT_EQ(list->GetSelection(), 3);
  EXPECT_EQ(Screen().BoundsOfAllBut(White), (Rect{0, 220, 190, 260}));

  EXPECT_EQ(list->SwapItems(1, 1), EFI_INVALID_PARAMETER);
  EXPECT_EQ(list->SwapItems(1, 5), EFI_INVALID_PARAMETER);
  Type(u"\r");
  // With moving turned on, Enter accepts the order: the selection is cleared and ValueAccepted is
  // sent.
  EXPECT_EQ(list->GetSelection(), ListView::NoItem);
  EXPECT_THAT(notifications, ElementsAre(Notification{msg::ValueAccepted, u"list"}));
}

TEST_F(Lists, ADragOutsideScrollsFasterTheFurtherItGoes) {
  Make(12, u"moveitemsupport='true'");
  Hold({150, 280});
  Hold({150, 309});
  Wait(1s);
  // 9 pixels below the list move the item two places in a second; 99 pixels take it to the end in
  // the next.
  EXPECT_EQ(list->GetSelection(), 4 + 2);
  Hold({150, 399});
  Wait(1s);
  EXPECT_EQ(Order().back(), 4);
  EXPECT_EQ(TopOf(11), 160);
  // Above the list the item waits at its top edge. Back in the list the pointer takes the item
  // again when one more step has brought it there.
  Hold({150, 0});
  Wait(200ms);
  EXPECT_EQ(list->GetSelection(), 9);
  EXPECT_EQ(TopOf(9), 0);
  Hold({150, 201});
  Wait(1s);
  EXPECT_EQ(list->GetSelection(), 8);
  EXPECT_EQ(TopOf(8), 81);
  // Its slot catches up with it at the next movement.
  Hold({150, 205});
  EXPECT_EQ(list->GetSelection(), 9);
  EXPECT_EQ(TopOf(9), 85);

  // The list is refilled under the drag.
  Hold({150, 0});
  // This removes the item being dragged, so neither the running steps nor the release may reach
  // for it.
  Fill(2);
  Wait(1s);
  MovePointer({150, 120});
  EXPECT_THAT(Order(), ElementsAre(0, 1));
}

}  // namespace
}  // namespace qyx::canvas
