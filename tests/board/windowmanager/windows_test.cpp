// Windows, messages, timers and input, through the protocol.
#include <gmock/gmock.h>

#include <chrono>
#include <functional>
#include <map>

#include "library/graphics/rectangle.h"
#include "tests/support/expect.h"
#include "tests/support/pictures/screenshot.h"
#include "tests/support/windows/window_bed.h"

namespace qyx::test {
namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;
using testing::IsEmpty;

constexpr Color Red = 0xFFFF0000;
constexpr Color Green = 0xFF00FF00;
constexpr Color Blue = 0xFF0000FF;

// One delivered message. Its parameters are kept apart in lastParams, so that sequences can be
// compared without them.
struct Seen {
  Window* window;
  MessageId message;
  bool operator==(const Seen&) const = default;
};

// Windows of one class that record their messages and paint themselves in their user data.
class WindowsTest : public testing::Test, protected WindowBed {
 protected:
  // The main window covers the whole display, and settling drops the messages and areas of its
  // creation, so a test starts with empty records.
  WindowsTest() : WindowBed{{200, 100}} {
    Register();
    main = Create(nullptr, {0, 0, 200, 100}, Red);
    Settle();
  }

  // Stores the fixture in the class, where the static Procedure finds it again. It is a separate
  // function because ASSERT_TRUE returns from the function it stands in, which a constructor does
  // not allow, and because a test registers again after a shutdown.
  void Register() {
    const WindowClass probe{.style = ClassStyleDoubleClicks,
                            .procedure = Procedure,
                            .name = u"Probe",
                            .classRecord = this};
    ASSERT_TRUE(manager.RegisterClass(&probe));
  }

  Window* Create(Window* parent, const Rect& rect, Color color = 0, uint32_t extendedStyle = 0) {
    Window* window = manager.CreateWindowEx(
        extendedStyle, u"PROBE", u"", style::Visible | (parent ? style::Child : style::PopUp),
        rect.left, rect.top, rect.Width(), rect.Height(), parent, nullptr, nullptr, nullptr);
    // The colour is set after creation; Paint reads it when the messages are pumped. When creation
    // fails, the window passed here is null, and null is returned to the caller.
    manager.SetWindowLongPtr(window, WindowLong::UserData, color);
    return window;
  }

  // Pumps first, so that what is still waiting is delivered and then forgotten along with the
  // rest.
  void Settle() {
    Pump();
    seen.clear();
    TakeSentAreas();
  }

  std::vector<Seen> TakeSeen() { return std::exchange(seen, {}); }

  // Receives the messages of each test window. It records, then paints, then calls react, which
  // comes last because it may destroy the window.
  static LResult EFIAPI Procedure(Window* window, MessageId message, WParam wParam, LParam lParam) {
    auto& manager = *FindProtocol<WindowManagerProtocol>();
    auto& test = *PointerTo<WindowsTest>(manager.GetClassLongPtr(window, 0));
    // Answered before recording, so hit tests, which come with pointer input, do not appear in the
    // sequences.
    if (message == msg::HitTest)
      return window == test.transparent ? HitTransparent : HitClient;
    test.seen.push_back({window, message});
    test.lastParams[message] = {wParam, lParam};
    if (message == msg::Paint)
      test.Paint(window);
    if (test.react)
      test.react(window, message);
    return 0;
  }

  void Paint(Window* window) {
    Rect dirty{};
    // Read before validating, which empties the update region. Without the validation the window
    // would stay due for painting.
    manager.GetUpdateRect(window, &dirty, false);
    manager.ValidateRect(window, nullptr);
    DeviceContext* context = manager.GetDC(window);
    manager.FillRect(context, &dirty,
                     static_cast<Color>(manager.GetWindowLongPtr(window, WindowLong::UserData)));
    manager.ReleaseDC(window, context);
  }

  Window* main = nullptr;
  Window* transparent = nullptr;
  std::vector<Seen> seen;
  std::map<MessageId, std::pair<WParam, LParam>> lastParams;
  std::function<void(Window*, MessageId)> react;
};

TEST_F(WindowsTest, ChildrenMoveAndHideWithTheirParent) {
  Window* panel = Create(main, {10, 10, 110, 60});
  Window* first = Create(panel, {5, 5, 25, 15});
  Window* second = Create(panel, {0, 0, 1, 1});
  // Siblings are kept in the order of creation: the first one made is the parent's first child.
  EXPECT_EQ(manager.GetWindow(panel, WindowRelation::Child), first);
  EXPECT_EQ(manager.GetWindow(first, WindowRelation::Next), second);
  EXPECT_EQ(manager.GetWindow(first, WindowRelation::Last), second);
  EXPECT_TRUE(manager.IsChild(main, first));
  EXPECT_FALSE(manager.IsChild(first, main));
  Settle();

  manager.MoveWindow(panel, 20, 30, 100, 50, true);
  // The panel's new corner 20, 30 plus the child's 5, 5, with its size of 20 by 10 unchanged.
  EXPECT_EQ(first->rect, (Rect{25, 35, 45, 45}));
  Pump();
  // Just the panel is told of the move, not its children, and just the window behind is asked to
  // paint.
  EXPECT_THAT(TakeSeen(), ElementsAre(Seen{panel, msg::PositionChanged}, Seen{main, msg::Paint}));
  // One area that spans the old place, 10, 10 to 110, 60, and the new one, 20, 30 to 120, 80.
  EXPECT_THAT(TakeSentAreas(), ElementsAre(Rect{10, 10, 120, 80}));

  manager.ShowWindow(panel, ShowCommand::Hide);
  EXPECT_TRUE(first->hidden);
  // The child is hidden through its parent, yet its own style still says visible.
  EXPECT_TRUE(manager.GetWindowLongPtr(first, WindowLong::Style) & style::Visible);
  Settle();
  // Invalidating a window that is hidden through its parent must send nothing to the display.
  manager.InvalidateRect(first, nullptr, false);
  Pump();
  EXPECT_THAT(TakeSentAreas(), IsEmpty());
}

TEST_F(WindowsTest, ADialogCoversAndUncoversTheWindowBehindIt) {
  Window* dialog = Create(nullptr, {50, 20, 150, 80}, Blue);
  Settle();
  manager.SetWindowLongPtr(main, WindowLong::UserData, Green);
  manager.InvalidateRect(main, nullptr, false);
  Pump();
  // The main window repainted itself in full, so anything but green is where the dialog kept it
  // out.
  EXPECT_EQ(Screenshot(display).BoundsOfAllBut(Green), dialog->rect);
  TakeSentAreas();

  manager.DestroyWindow(dialog);
  Pump();
  EXPECT_EQ(Screenshot(display).BoundsOfAllBut(Green), Rect{});
  // Just the uncovered area is sent, not the whole window.
  EXPECT_THAT(TakeSentAreas(), ElementsAre(Rect{50, 20, 150, 80}));
}

TEST_F(WindowsTest, AWindowMayDestroyItselfAndLeavesNothingBehind) {
  const size_t eventsBefore = bed.events.OpenEvents();
  Window* panel = Create(main, {0, 0, 50, 50});
  Window* child = Create(panel, {0, 0, 10, 10});
  // Gives the child focus, capture, a timer and a hot key, each a reference that has to go when
  // its parent is destroyed.
  manager.SetFocus(child);
  manager.SetCapture(child);
  manager.SetTimer(child, 1, 10, nullptr);
  manager.RegisterHotKey(child, 1, 0, key::Escape);
  Settle();

  react = [&](Window* window, MessageId message) {
    if (message != msg::Close)
      return;
    manager.DestroyWindow(window);
    Pump();  // Even a loop of its own must not free the window under it.
    // The window is already refused as an argument although its procedure is still running.
    EXPECT_FALSE(manager.InvalidateRect(window, nullptr, false));
  };
  manager.PostMessage(panel, msg::Close, 0, 0);
  // Queued behind the close message, so its window is gone by the time its turn comes; no
  // character message may be delivered.
  manager.PostMessage(child, msg::Character, u'x', 0);
  Pump();
  // The parent hears of the destruction before its child does, and the window behind is painted
  // last.
  EXPECT_THAT(TakeSeen(), ElementsAre(Seen{panel, msg::Close}, Seen{panel, msg::Destroy},
                                      Seen{child, msg::Destroy}, Seen{main, msg::Paint}));
  EXPECT_EQ(manager.GetFocus(), nullptr);
  EXPECT_EQ(manager.GetCapture(), nullptr);
  EXPECT_FALSE(manager.UnregisterHotKey(nullptr, 1));
  // The timer's event has been closed as well.
  EXPECT_EQ(bed.events.OpenEvents(), eventsBefore);
}

TEST_F(WindowsTest, AChildMayDestroyItsParentWhileItIsDestroyed) {
  Window* panel = Create(main, {0, 0, 50, 50});
  Window* child = Create(panel, {0, 0, 10, 10});
  Settle();
  // Acts on whatever message the child gets, which after settling is just its destroy message. The
  // parent's destruction then meets a child that is half destroyed and must not notify it twice.
  react = [&](Window* window, MessageId) {
    if (window == child)
      manager.DestroyWindow(panel);
  };
  manager.DestroyWindow(child);
  EXPECT_THAT(TakeSeen(), ElementsAre(Seen{child, msg::Destroy}, Seen{panel, msg::Destroy}));
  EXPECT_EQ(manager.GetWindow(main, WindowRelation::Child), nullptr);
}

TEST_F(WindowsTest, KeysBecomeVirtualKeysAndCharacters) {
  const struct {
    EFI_INPUT_KEY stroke;
    uint32_t virtualKey;
  } cases[] = {
      {{SCAN_DOWN, 0}, key::Down},
      {{SCAN_F6, 0}, key::F6},
      {{SCAN_DELETE, 0}, key::Delete},
      {{0, u'a'}, 'A'},
      {{0, u'7'}, '7'},
      {{0, u'\r'}, key::Enter},
      {{0, u'+'}, key::Plus},
      {{0, u'-'}, key::Minus},
      {{0, u'.'}, key::OtherCharacter},
  };
  for (const auto& [stroke, virtualKey] : cases) {
    SCOPED_TRACE(virtualKey);
    Press(stroke);
    EXPECT_EQ(lastParams[msg::KeyDown].first, virtualKey);
    // A key with a scan code alone gives one message. A character gives two: the first holds the
    // virtual key, the second the character as typed, so 'a' arrives as 'A' and then 'a'.
    if (stroke.UnicodeChar == 0) {
      EXPECT_THAT(TakeSeen(), ElementsAre(Seen{main, msg::KeyDown}));
    } else {
      EXPECT_THAT(TakeSeen(), ElementsAre(Seen{main, msg::KeyDown}, Seen{main, msg::Character}));
      EXPECT_EQ(lastParams[msg::Character].first, stroke.UnicodeChar);
    }
  }
}

TEST_F(WindowsTest, AQueuedKeyFollowsTheFocusThatTheKeyBeforeItMoved) {
  Window* edit = Create(main, {0, 0, 10, 10});
  Settle();
  react = [&](Window* window, MessageId message) {
    if (window == main && message == msg::KeyDown)
      manager.SetFocus(edit);
  };
  const EFI_KEY_DATA down{.Key = {SCAN_DOWN, 0}};
  // Queued without pumping, so both keys are waiting when the first is handled. The second must go
  // to the window that has the focus at delivery, not to the one that had it when the key was
  // pressed.
  EXPECT_OK(manager.KeyInput(&down));
  Press({SCAN_UP, 0});
  EXPECT_THAT(TakeSeen(), ElementsAre(Seen{main, msg::KeyDown}, Seen{main, msg::FocusLost},
                                      Seen{edit, msg::FocusGained}, Seen{edit, msg::KeyDown}));
}

TEST_F(WindowsTest, ADisabledWindowGetsNoInputButARightClickIsStillSeen) {
  manager.RegisterHotKey(main, 1, 0, key::Escape);
  Press({SCAN_ESC, 0});
  EXPECT_THAT(TakeSeen(), ElementsAre(Seen{main, msg::HotKey}));
  // The first parameter is the hot key's id. The second has the key, 0x1B for Escape, in its upper
  // half and the modifiers, here none, in the lower.
  EXPECT_EQ(lastParams[msg::HotKey], std::pair(WParam{1}, LParam{0x1B0000}));

  manager.EnableWindow(main, false);
  // With the desktop disabled too, the click at 5, 5, outside the dialog, has no window to go to.
  manager.EnableWindow(manager.GetDesktopWindow(), false);
  Window* dialog = Create(nullptr, {50, 20, 150, 80}, Blue, exstyle::NotFocusable);
  Settle();
  Press({SCAN_ESC, 0});
  Click({5, 5});
  // The hot key of the disabled window no longer takes Escape, which arrives at the dialog as a
  // plain key.
  EXPECT_THAT(TakeSeen(), ElementsAre(Seen{dialog, msg::KeyDown}));

  MovePointer({5, 5}, RightButtonHeld);
  const EFI_ABSOLUTE_POINTER_STATE released{.CurrentX = 5, .CurrentY = 5};
  // The release is passed in without pumping, so it is still in the queue for PeekMessage to find.
  EXPECT_OK(manager.PointerInput(0, &released));
  MessageRecord record{};
  ASSERT_TRUE(manager.PeekMessage(&record, nullptr, 0, 0, PeekMode::Remove));
  EXPECT_EQ(record.message, msg::RightButtonUp);
}

TEST_F(WindowsTest, APressFallsThroughATransparentWindowAndFocuses) {
  Window* button = Create(main, {10, 10, 60, 40});
  // Covers the button completely and answers its hit tests as transparent, so the press has to
  // reach the button below.
  transparent = Create(main, {0, 0, 100, 100});
  Settle();
  MovePointer({15, 30}, LeftButtonHeld);
  // Focus changes before the pointer messages, and each screen message comes ahead of its
  // counterpart in window coordinates.
  EXPECT_THAT(TakeSeen(),
              ElementsAre(Seen{main, msg::FocusLost}, Seen{button, msg::FocusGained},
                          Seen{button, msg::PointerEntered}, Seen{button, msg::ScreenPointerMove},
                          Seen{button, msg::PointerMove}, Seen{button, msg::ScreenPointerDown},
                          Seen{button, msg::PointerDown}));
  EXPECT_EQ(PointOf(lastParams[msg::ScreenPointerDown].second), (Point{15, 30}));
  // Relative to the button's corner at 10, 10.
  EXPECT_EQ(PointOf(lastParams[msg::PointerDown].second), (Point{5, 20}));

  // The capture keeps the pointer, also beyond the window's top-left corner.
  manager.SetCapture(button);
  MovePointer({2, 3});
  EXPECT_THAT(TakeSeen(),
              ElementsAre(Seen{button, msg::ScreenPointerMove}, Seen{button, msg::PointerMove},
                          Seen{button, msg::ScreenPointerUp}, Seen{button, msg::PointerUp}));
  // 2 - 10 and 3 - 10: both halves of the parameter must be read as signed numbers.
  EXPECT_EQ(PointOf(lastParams[msg::PointerUp].second), (Point{-8, -7}));

  manager.ReleaseCapture();
  // Without the capture the pointer belongs to the window under it, so the button is told that it
  // left before the main window is entered.
  MovePointer({3, 3});
  EXPECT_THAT(TakeSeen(),
              ElementsAre(Seen{button, msg::PointerLeft}, Seen{main, msg::PointerEntered},
                          Seen{main, msg::ScreenPointerMove}, Seen{main, msg::PointerMove}));
}

TEST_F(WindowsTest, ADoubleClickIsTwoPressesCloseInTimeAndPlace) {
  const auto isDouble = [&](Point point) {
    Click(point);
    return std::ranges::count(TakeSeen(), Seen{main, msg::PointerDoubleClick}) == 1;
  };
  // Each press is judged against the one before, so the order matters. The second is two pixels
  // away and makes a pair; the third must not pair with a press already used. The fourth is too
  // far away, and the last is in the right place but a second late.
  EXPECT_FALSE(isDouble({10, 10}));
  EXPECT_TRUE(isDouble({12, 10}));
  EXPECT_FALSE(isDouble({12, 10}));
  EXPECT_FALSE(isDouble({40, 10}));
  bed.events.Advance(1s);
  EXPECT_FALSE(isDouble({40, 10}));
}

TEST_F(WindowsTest, TimersRepeatUntilKilled) {
  manager.SetTimer(main, 0, 50, nullptr);
  // The timer fires at 50, 100 and 150 milliseconds.
  Wait(170ms);
  EXPECT_EQ(std::ranges::count(TakeSeen(), Seen{main, msg::Timer}), 3);

  // A callback takes the place of the procedure.
  manager.SetTimer(main, 0, 50, [](Window* window, MessageId, uintptr_t id, uint32_t) EFIAPI {
    FindProtocol<WindowManagerProtocol>()->KillTimer(window, id);
  });
  Wait(170ms);
  EXPECT_THAT(TakeSeen(), IsEmpty());
  // The callback killed the timer on its first call, so there is nothing left to kill.
  EXPECT_FALSE(manager.KillTimer(main, 0));
}

TEST_F(WindowsTest, TheLoopEndsHoweverSlowAndRestlessTheWindowsAre) {
  manager.SetTimer(main, 1, 10, nullptr);
  // Handling one message takes 20 ms, twice the timer's period, and invalidates the window again,
  // so there is new work after each message. The limit of 100 turns an endless loop into a
  // failure.
  react = [&](Window* window, MessageId) {
    ASSERT_LT(seen.size(), 100U);
    bed.events.Advance(20ms);
    manager.InvalidateRect(window, nullptr, false);
  };
  Wait(10ms);
  // The timer falls due again during handling but may be delivered just once in this wait.
  EXPECT_EQ(std::ranges::count(seen, Seen{main, msg::Timer}), 1);

  // So does one that throws its messages away.
  MessageRecord record{};
  // Nothing is dispatched, so the window is never validated. The queue must still run dry after
  // two messages at most.
  for (int taken = 0; manager.PeekMessage(&record, nullptr, 0, 0, PeekMode::Remove); ++taken)
    ASSERT_LT(taken, 2);
}

TEST_F(WindowsTest, ShutdownGivesEverythingBackAndStartWorksAgain) {
  manager.Shutdown();
  EXPECT_THAT(TakeSeen(), ElementsAre(Seen{main, msg::Destroy}));
  // The shutdown also let go of the display, and starting without one must fail; it works once the
  // display is added again.
  EXPECT_LT(manager.Start(1), 0);

  const size_t bytesBefore = bed.memory.LiveBytes();
  EXPECT_OK(manager.AddDisplay(&display));
  ASSERT_GE(manager.Start(1), 0);
  // The window class went with the shutdown, so creation fails until it is registered anew.
  EXPECT_EQ(Create(nullptr, {0, 0, 200, 100}), nullptr);
  Register();
  // A window, its child and a running timer are left open on purpose, so the second shutdown has
  // to free them for the byte counts to match.
  manager.SetTimer(Create(Create(nullptr, {0, 0, 200, 100}, Blue), {}), 1, 10, nullptr);
  Pump();
  EXPECT_EQ(Screenshot(display).BoundsOfAllBut(Blue), Rect{});
  manager.Shutdown();
  EXPECT_EQ(bed.memory.LiveBytes(), bytesBefore);
}

}  // namespace
}  // namespace qyx::test
