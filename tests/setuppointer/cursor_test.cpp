/*
 * Moves a fake mouse and tablet, polls the pointer and judges it by the pixels that end up on fake
 * displays. The screens are filled with red, so the box around whatever is not red shows where the
 * cursor is, and an empty box shows that there is none. Start hooks the displays' Blt and SetMode,
 * and PointerClose has to take the hooks out and restore the picture. Further tests read the
 * protocol's fields at fixed offsets and let services and allocations fail one after another.
 */
#include <gmock/gmock.h>

#include <random>

#include "include/browser_hooks.h"
#include "tests/setuppointer/pointer_bed.h"
#include "tests/support/expect.h"
#include "tests/support/pictures/picture.h"

namespace qyx::pointer {
namespace {

using test::FakeGraphics;
using testing::ElementsAre;

constexpr Pixel Red{0, 0, 0xFF, 0};
constexpr Size CursorSize{18, 28};

// Draws through the display's current Blt, so once the pointer has started this passes through its
// hook and the cursor stays on top.
void Fill(FakeGraphics& display, Pixel color) {
  ASSERT_OK(display.Blt(&display, &color, EfiBltVideoFill, 0, 0, 0, 0, display.Width(),
                        display.Height(), 0));
}

// Around the pixels that are not red.
Rect Marks(const FakeGraphics& display) {
  const Size size{static_cast<int32_t>(display.Width()), static_cast<int32_t>(display.Height())};
  return test::Picture::Of(display.frame, size).BoundsOfAllBut(0xFFFF0000);
}

// Uses a protocol on a device, as a console driver does.
class Consumer : public EFI_DRIVER_BINDING_PROTOCOL {
 public:
  Consumer(EFI_HANDLE device, const EFI_GUID& protocol)
      : EFI_DRIVER_BINDING_PROTOCOL{.Stop = Thunk<&Consumer::StopOn>}, protocol_(protocol) {
    DriverBindingHandle = test::Bed().protocols.Install<EFI_DRIVER_BINDING_PROTOCOL>(*this);
    void* interface = nullptr;
    EXPECT_OK(BootServices().OpenProtocol(device, &protocol, &interface, DriverBindingHandle,
                                          device, EFI_OPEN_PROTOCOL_BY_DRIVER));
  }

  // Runs before the protocol is closed, so a test can change the device in the middle of a
  // disconnect.
  std::function<void()> onStop = [] {};

 private:
  EFI_STATUS StopOn(EFI_HANDLE device, size_t, EFI_HANDLE*) {
    onStop();
    return BootServices().CloseProtocol(device, &protocol_, DriverBindingHandle, device);
  }

  EFI_GUID protocol_;
};

class CursorTest : public testing::Test, protected PointerBed {
 protected:
  CursorTest() : PointerBed{{320, 200}} { Fill(display, Red); }

  // Takes one entry from the queue as text, such as "5,6 left", or "none" when there is nothing to
  // read.
  std::string NextEvent() {
    uint64_t x = 0, y = 0;
    BOOLEAN left = false, right = false;
    if (Failed(pointer->PointerQueryState(pointer, &x, &y, &left, &right)))
      return "none";
    return std::to_string(x) + "," + std::to_string(y) + (left ? " left" : "") +
           (right ? " right" : "");
  }
};

TEST(FullHdCursorTest, StartsInTheMiddleAndLeavesNoTrace) {
  PointerBed scene;
  FakeGraphics& display = scene.display;
  // Noted before the start puts its hooks in, for the comparison at the end.
  const GopMembers original{display.Blt, display.SetMode};
  Fill(display, Red);
  ASSERT_OK(scene.Start());
  EXPECT_EQ(Marks(display).TopLeft(), (Point{960, 540}));

  display.transfers.clear();
  // Polls without any movement must not draw.
  scene.Poll(3);
  EXPECT_THAT(display.transfers, ElementsAre());
  // 2560 counts make one pixel: 25600 moves the cursor by 10, and -2559 falls just short of a
  // pixel, so the row stays 540.
  scene.mouse.Move(25600, -2559);
  scene.Poll();
  EXPECT_EQ(Marks(display).TopLeft(), (Point{970, 540}));
  // One transfer covers both the old place and the new one, hence the cursor's width plus the 10
  // pixels moved.
  EXPECT_THAT(display.transfers,
              ElementsAre(FakeGraphics::Transfer{EfiBltBufferToVideo, 960, 540,
                                                 CursorSize.width + 10, CursorSize.height}));

  // Large enough to be sent in bands.
  Fill(display, Red);
  EXPECT_EQ(Marks(display).TopLeft(), (Point{970, 540}));

  ASSERT_OK(scene.pointer->PointerClose(scene.pointer));
  EXPECT_TRUE(std::ranges::all_of(display.frame, [](Pixel pixel) { return pixel == Red; }));
  EXPECT_TRUE(display.Blt == original.Blt && display.SetMode == original.SetMode);
}

TEST_F(CursorTest, EveryBltGivesThePictureOfAnUnhookedDisplay) {
  FakeGraphics bare{{{320, 200}}};
  Fill(bare, Red);
  ASSERT_OK(Start());

  // A fixed seed, so a failure comes back at the same step.
  std::mt19937 random{1};
  std::vector<Pixel> buffer(400 * 250);
  // The shift clears the top byte, which is the pixel's reserved one.
  std::ranges::generate(buffer, [&] { return std::bit_cast<Pixel>(uint32_t(random() >> 8)); });
  std::vector<Pixel> bareBuffer = buffer;
  for (int i = 0; i < 200; ++i) {
    // Goes through fill, read-back, draw and copy in turn.
    const auto operation = static_cast<EFI_GRAPHICS_OUTPUT_BLT_OPERATION>(i % 4);
    // Whole rows of the screen, which are copied as one block where the buffer's rows are too.
    const bool wholeRows = i % 5 == 0;
    // The limits keep each rectangle on the screen: at most 119 + 200 = 319 of 320 columns, and 49
    // + 150 = 199 of 200 rows.
    const size_t width = wholeRows ? 320 : 1 + random() % 200, height = 1 + random() % 150;
    const size_t sourceX = wholeRows ? 0 : random() % 120, sourceY = random() % 50;
    const size_t x = wholeRows ? 0 : random() % 120, y = random() % 50;
    // A delta of zero means that the buffer's rows follow each other without a gap. Together with
    // whole rows this happens at every fifteenth step.
    const size_t delta = i % 3 == 0 ? 0 : 400 * sizeof(Pixel);
    ASSERT_OK(display.Blt(&display, buffer.data(), operation, sourceX, sourceY, x, y, width, height,
                          delta));
    ASSERT_OK(bare.Blt(&bare, bareBuffer.data(), operation, sourceX, sourceY, x, y, width, height,
                       delta));
  }
  EXPECT_TRUE(buffer == bareBuffer) << "a read-back held the cursor";
  // The cursor is on one of the two screens, so equal frames here would mean that a Blt had wiped
  // it out. After closing they have to match.
  EXPECT_FALSE(display.frame == bare.frame) << "the cursor was drawn over";
  ASSERT_OK(pointer->PointerClose(pointer));
  EXPECT_TRUE(display.frame == bare.frame);
}

TEST_F(CursorTest, RefusesRectanglesOutsideTheScreen) {
  ASSERT_OK(Start());
  display.transfers.clear();
  Pixel pixel{};
  // One pixel is enough of a buffer, since a refused call must not touch it. The cases are a
  // column too many, no width, a height that wraps the bottom edge to 0, a source column that
  // wraps, a source just off the screen, and an operation past the last one.
  const struct {
    uint32_t operation;
    size_t sourceX, x, y, width, height;
  } cases[] = {
      {EfiBltVideoFill, 0, 319, 0, 2, 1},
      {EfiBltVideoFill, 0, 0, 0, 0, 1},
      {EfiBltBufferToVideo, 0, 0, 1, 1, SIZE_MAX},
      {EfiBltVideoToBltBuffer, SIZE_MAX, 0, 0, 2, 1},
      {EfiBltVideoToVideo, 320, 0, 0, 1, 1},
      {EfiGraphicsOutputBltOperationMax, 0, 0, 0, 1, 1},
  };
  for (const auto& [operation, sourceX, x, y, width, height] : cases) {
    EXPECT_STATUS(display.Blt(&display, &pixel, EFI_GRAPHICS_OUTPUT_BLT_OPERATION{operation},
                              sourceX, 0, x, y, width, height, 0),
                  EFI_INVALID_PARAMETER);
  }
  // Only a copy within the screen has no use for a buffer.
  for (const auto operation : {EfiBltVideoFill, EfiBltVideoToBltBuffer, EfiBltBufferToVideo}) {
    EXPECT_STATUS(display.Blt(&display, nullptr, operation, 0, 0, 0, 0, 1, 1, 0),
                  EFI_INVALID_PARAMETER);
  }
  // The refusals happen before anything is passed on to the display.
  EXPECT_THAT(display.transfers, ElementsAre());
  EXPECT_OK(display.Blt(&display, nullptr, EfiBltVideoToVideo, 0, 0, 1, 1, 1, 1, 0));
}

TEST_F(CursorTest, QueuesButtonChangesAndMergesMovements) {
  EXPECT_EQ(NextEvent(), "none");
  ASSERT_OK(Start());
  MoveTo({5, 6});
  // Nobody has read the first movement yet, so this one replaces it, and -50 is held at the left
  // edge.
  MoveTo({-50, 7});
  EXPECT_EQ(NextEvent(), "0,7");
  EXPECT_EQ(NextEvent(), "none");

  // More changes than the ring holds: the oldest stay.
  for (int i = 0; i < 40; ++i) {
    MoveTo({i, 9});
    // Left is down in even rounds and right in round 1 alone, so the state changes each time in
    // the first rounds and the entries cannot be merged.
    mouse.SetButtons(i % 2 == 0, i == 1);
    Poll();
  }
  EXPECT_EQ(NextEvent(), "0,9 left");
  EXPECT_EQ(NextEvent(), "1,9 right");
  size_t rest = 0;
  while (NextEvent() != "none")
    ++rest;
  // With the two read above this makes 31 entries. The offsets further down give the ring 32
  // places of 16 bytes, from 0x150 up to 0x350.
  EXPECT_EQ(rest, 29u);

  // What was left unread when the pointer closed is gone once it starts again, and no empty entry
  // of the cleared ring takes its place.
  MoveTo({12, 9});
  ASSERT_OK(pointer->PointerClose(pointer));
  ASSERT_OK(Start());
  EXPECT_EQ(NextEvent(), "none");
}

TEST_F(CursorTest, ATouchScreenWinsAndHidesTheCursor) {
  ASSERT_OK(Start());
  // One pixel to the right, which must not show in the result because the touch in the same poll
  // comes first.
  mouse.Move(2560, 0);
  tablet.MoveTo(0x2000, 0x8000, EFI_ABSP_TouchActive);
  Poll();
  // 0x2000 lands on a quarter of the 320 columns, and 0x8000 on the last row, 199. The touch
  // counts as the left button.
  EXPECT_EQ(NextEvent(), "80,199 left");
  EXPECT_EQ(Marks(display), Rect{});

  // An axis without a range cannot be scaled to the screen, so the touch is dropped.
  tablet.mode.AbsoluteMaxY = 0;
  tablet.MoveTo(1, 1);
  Poll();
  EXPECT_EQ(NextEvent(), "none");
  MoveTo({3, 4});
  EXPECT_EQ(Marks(display).TopLeft(), (Point{3, 4}));
}

TEST_F(CursorTest, SurvivesModeChangesThatWorkAndThatFail) {
  ASSERT_OK(Start());
  ASSERT_OK(display.SetMode(&display, 1));
  Fill(display, Red);
  MoveTo({900, 700});
  EXPECT_EQ(Marks(display).TopLeft(), (Point{900, 700}));

  // A refused mode must leave the cursor working in the mode before it, as the next movement
  // shows.
  EXPECT_TRUE(Failed(display.SetMode(&display, 9)));
  MoveTo({20, 30});
  EXPECT_EQ(Marks(display).TopLeft(), (Point{20, 30}));

  // A position outside a smaller mode stays until the mouse moves the cursor, which the restart
  // has put in the corner.
  MoveTo({900, 700});
  ASSERT_OK(display.SetMode(&display, 0));
  Fill(display, Red);
  EXPECT_EQ((Point{pointer->cursorX, pointer->cursorY}), (Point{900, 700}));
  EXPECT_EQ(Marks(display).TopLeft(), (Point{0, 0}));
  // Five and six pixels, counted from the corner and not from the old position.
  mouse.Move(5 * 2560, 6 * 2560);
  Poll();
  EXPECT_EQ((Point{pointer->cursorX, pointer->cursorY}), (Point{5, 6}));
  EXPECT_EQ(Marks(display).TopLeft(), (Point{5, 6}));
}

TEST_F(CursorTest, FollowsDisplaysThatComeAndGo) {
  Consumer firstUser{display.handle, EFI_GRAPHICS_OUTPUT_PROTOCOL::Guid};
  const auto bareBlt = display.Blt;
  ASSERT_OK(Start());

  std::optional<Display> second;
  std::optional<Consumer> secondUser;
  {
    // Holds back notifications at TPL_NOTIFY and below until the block ends, so that the display
    // and the driver using it are both in place when the pointer hears of them.
    const RaisedTpl connecting{TPL_NOTIFY};
    second.emplace(std::vector<FakeGraphics::Resolution>{{640, 480}});
    secondUser.emplace(second->handle, EFI_GRAPHICS_OUTPUT_PROTOCOL::Guid);
  }
  Fill(*second, Red);
  // The middle of the first display, 320 by 200. The new one takes over the current position and
  // does not start from its own middle.
  EXPECT_EQ(Marks(*second).TopLeft(), (Point{160, 100}));

  // The first display stops being a console. Its driver was hooked before the second's.
  firstUser.onStop = [&] {
    EXPECT_OK(UninstallProtocol<EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL>(display.handle, display.text));
  };
  ASSERT_OK(BootServices().DisconnectController(display.handle, nullptr, nullptr));
  EXPECT_TRUE(display.Blt == bareBlt);
  // This lies outside the first display and can be reached because the larger one is left alone.
  MoveTo({600, 400});
  EXPECT_EQ(Marks(*second).TopLeft(), (Point{600, 400}));

  // While the pointer is stopped, a display is hooked again, and then drawn on.
  ASSERT_OK(pointer->PointerClose(pointer));
  ASSERT_OK(BootServices().DisconnectController(second->handle, nullptr, nullptr));
  EXPECT_FALSE(second->Blt == bareBlt);
  Fill(*second, Red);
  ASSERT_OK(Start());
  EXPECT_EQ(Marks(*second).TopLeft(), (Point{600, 400}));
}

TEST_F(CursorTest, ShowsTheCursorOnlyWhileAMouseIsPluggedIn) {
  // Opens the mouse as a driver would, so removing the protocol below first has to stop this user.
  Consumer splitter{physicalMouse.handle, EFI_SIMPLE_POINTER_PROTOCOL::Guid};
  ASSERT_OK(Start());
  ASSERT_OK(UninstallProtocol<EFI_SIMPLE_POINTER_PROTOCOL>(physicalMouse.handle, physicalMouse));
  Poll();
  EXPECT_EQ(Marks(display), Rect{});

  test::FakeMouse another{NewPhysicalDevice()};
  Poll();
  // The new mouse brings the cursor back without having moved.
  EXPECT_EQ(Marks(display).TopLeft(), (Point{160, 100}));
}

TEST_F(CursorTest, TakesInDirectWritesOnlyBetweenReadyToBootAndReentry) {
  constexpr Pixel Blue{0xFF, 0, 0, 0};
  ASSERT_OK(Start());
  MoveTo({10, 10});
  // Writes one pixel under the cursor straight into the frame, without Blt, and returns what is
  // there after the cursor has left. Red means that the write was lost to the pointer's own copy
  // of the screen, Blue that it was taken in.
  auto overwriteAndLeave = [&](Point from, Point to) {
    display.At(from.x + 3, from.y + 10) = Blue;
    Poll(2);
    MoveTo(to);
    return display.At(from.x + 3, from.y + 10);
  };
  EXPECT_EQ(overwriteAndLeave({10, 10}, {50, 50}), Red);

  bed.ReadyToBoot();
  // Wipes out the cursor behind the pointer's back, and the polls have to draw it again.
  std::ranges::fill(display.frame, Red);
  Poll(2);
  EXPECT_EQ(Marks(display).TopLeft(), (Point{50, 50}));
  EXPECT_EQ(overwriteAndLeave({50, 50}, {100, 100}), Blue);
  // The blue pixel, at (50 + 3, 50 + 10). Any rest of the cursor at its old place would pull the
  // corner up to (50, 50).
  EXPECT_EQ(Marks(display).TopLeft(), (Point{53, 60})) << "the cursor got into the shadow";

  bed.protocols.Install(UiReentryProtocol::Guid, nullptr);
  EXPECT_EQ(overwriteAndLeave({100, 100}, {150, 150}), Red);
}

TEST_F(CursorTest, ShowsAndFreesACursorThatTheEngineStores) {
  const test::LeakCheck leaks;
  ASSERT_OK(Start());
  {
    // The poll draws from these pixels, so they are exchanged under the pointer's lock. The new
    // block comes from the pool and belongs to the pointer from here on, which has to free it when
    // it closes.
    const HeldLock held{pointer->lock};
    constexpr Pixel Green{0, 0xFF, 0, 0xFF};
    FreePool(pointer->cursorOverlay.pixels);
    pointer->cursorOverlay.pixels = static_cast<Pixel*>(AllocateCopyPool(&Green, sizeof Green));
    // Right and bottom are exclusive, so this is a single pixel.
    pointer->cursorOverlay.rectangle = {160, 100, 161, 101};
  }
  Poll();
  EXPECT_EQ(Marks(display), (Rect{160, 100, 161, 101}));
  ASSERT_OK(pointer->PointerClose(pointer));
}

TEST_F(CursorTest, StaysStoppedWithoutAPointingDevice) {
  bed.protocols.Remove(EFI_SIMPLE_POINTER_PROTOCOL::Guid);
  bed.protocols.Remove(EFI_ABSOLUTE_POINTER_PROTOCOL::Guid);
  EXPECT_STATUS(pointer->StartKeyboard(pointer, 0, 0), EFI_NOT_FOUND);
  EXPECT_FALSE(pointer->started);
}

// The timer is the last thing that can fail, and then nothing may be left started or open.
TEST_F(CursorTest, StaysStoppedWhenItsTimerCannotStart) {
  const size_t openEvents = bed.events.OpenEvents();
  for (const char* service : {"CreateEvent", "SetTimer"}) {
    SCOPED_TRACE(service);
    const test::LeakCheck leaks;
    bed.FailService(service, EFI_DEVICE_ERROR);
    EXPECT_STATUS(pointer->PointerStart(pointer), EFI_DEVICE_ERROR);
    EXPECT_FALSE(pointer->started);
    EXPECT_EQ(pointer->devices, nullptr);
    EXPECT_EQ(pointer->cursorOverlay.pixels, nullptr);
    EXPECT_EQ(bed.events.OpenEvents(), openEvents);
    // Polling a pointer that did not start must neither draw nor fail.
    Poll();
    EXPECT_EQ(Marks(display), Rect{});
  }
  // A normal start still works after both failures, so they left nothing in its way.
  ASSERT_OK(Start());
  EXPECT_NE(Marks(display), Rect{});
}

TEST_F(CursorTest, LeavesTheScreenAsItWasWhenMemoryRunsOut) {
  size_t failing = 0;
  do {
    const test::LeakCheck leaks;
    bed.memory.FailAllocation(++failing);
    (void)pointer->StartKeyboard(pointer, 0, 0);
    MoveTo({70, 60});
    ASSERT_OK(pointer->PointerClose(pointer));
    ASSERT_EQ(Marks(display), Rect{});
  } while (bed.memory.InjectedFailures() != 0);
  // The loop ends with the first round that meets no failure. The bound shows that it did not end
  // before it had covered a real number of allocations.
  EXPECT_GT(failing, 20u);
}

// What a field of the protocol holds: a value, anything but zero, or anything at all.
struct Holds {
  enum Kind : uint8_t { Value, NonZero, Anything } kind;
  uint64_t value = 0;
};
constexpr Holds Is(uint64_t value) { return {Holds::Value, value}; }
constexpr Holds Set{Holds::NonZero};
constexpr Holds Stale{Holds::Anything};

// `closed` holds after PointerClose. The positions and the unread ring outlast it, while the
// buttons, the visible flags, the pixels and the device list go back to zero.
struct FieldCase {
  const char* field;
  size_t offset;
  size_t width;
  Holds started;  // After a click beside the open keyboard.
  Holds closed;
};

// Other images find the fields at these distances from the interface, whatever the header says.
const FieldCase FieldCases[] = {
    {"PollEvent", 0x000, 8, Set, Stale},
    {"PointerDeviceList", 0x048, 8, Set, Is(0)},
    {"Lock.Tpl", 0x060, 8, Is(TPL_NOTIFY), Is(TPL_NOTIFY)},
    {"Lock.State", 0x070, 4, Is(1), Is(1)},
    {"SimplePointerArrival", 0x078, 8, Set, Stale},
    {"AbsolutePointerArrival", 0x080, 8, Set, Stale},
    {"SimpleTextOutArrival", 0x088, 8, Set, Stale},
    {"Started", 0x090, 1, Is(1), Is(0)},
    {"EventPending", 0x091, 1, Is(1), Is(1)},
    {"LegacyBiosPresent", 0x0A0, 1, Is(0), Is(0)},
    {"ReadyToBoot", 0x0A1, 1, Is(0), Is(0)},
    {"SavedStartImage", 0x0A8, 8, Is(0), Is(0)},
    {"MinX", 0x0B0, 8, Is(0), Is(0)},
    {"MinY", 0x0B8, 8, Is(0), Is(0)},
    {"MaxX", 0x0C0, 8, Is(319), Is(319)},
    {"MaxY", 0x0C8, 8, Is(199), Is(199)},
    {"LeftButton", 0x0D0, 1, Is(1), Is(0)},
    {"RightButton", 0x0D1, 1, Is(0), Is(0)},
    {"CursorOverlay.Visible", 0x0D8, 1, Is(1), Is(0)},
    {"CursorOverlay.Pixels", 0x0E0, 8, Set, Is(0)},
    {"CursorOverlay.Left", 0x0E8, 4, Is(200), Is(200)},
    {"CursorOverlay.Top", 0x0EC, 4, Is(150), Is(150)},
    {"HideCursorOnAbsolute", 0x0F8, 1, Is(1), Is(1)},
    {"CursorSuppressed", 0x0F9, 1, Is(0), Is(0)},
    {"CursorX", 0x0FC, 4, Is(200), Is(200)},
    {"CursorY", 0x100, 4, Is(150), Is(150)},
    {"OnScreenKeyboard", 0x108, 8, Set, Is(0)},
    {"KeyboardOverlay.Visible", 0x110, 1, Is(1), Is(0)},
    {"KeyboardOverlay.Pixels", 0x118, 8, Set, Is(0)},
    {"KeyboardOverlay.Right", 0x128, 4, Is(159), Is(159)},
    {"KeyboardOverlay.Bottom", 0x12C, 4, Is(99), Is(99)},
    {"KeyboardFixed", 0x139, 1, Is(1), Is(1)},
    {"KeyboardWidthPercent", 0x144, 4, Is(50), Is(50)},
    {"KeyboardHeightPercent", 0x148, 4, Is(50), Is(50)},
    {"KeyboardFontSize", 0x14C, 2, Is(12), Is(12)},
    // The move, then the press, which commits the entry and starts the next.
    {"Ring[0].X", 0x150, 4, Is(200), Is(200)},
    {"Ring[0].Y", 0x154, 4, Is(150), Is(150)},
    {"Ring[0].Left", 0x15C, 1, Is(1), Is(1)},
    {"Ring[1].X", 0x160, 4, Is(200), Is(200)},
    {"Ring[1].Left", 0x16C, 1, Is(1), Is(1)},
    {"RingWrite", 0x350, 8, Is(1), Is(1)},
    {"RingRead", 0x358, 8, Is(0), Is(0)},
};

// Copies the low bytes into a zeroed value, so on a little-endian machine fields of any width up
// to eight compare as plain numbers, whatever their alignment.
uint64_t FieldOf(const SetupPointerProtocol* pointer, size_t offset, size_t width) {
  uint64_t value = 0;
  memcpy(&value, reinterpret_cast<const std::byte*>(pointer) + offset, width);
  return value;
}

// `stage` picks the column of the table to compare with. A field that may hold anything is left
// unchecked.
void ExpectFields(const SetupPointerProtocol* pointer, Holds FieldCase::* stage) {
  for (const FieldCase& test : FieldCases) {
    const Holds expected = test.*stage;
    const uint64_t value = FieldOf(pointer, test.offset, test.width);
    if (expected.kind == Holds::Value)
      EXPECT_EQ(value, expected.value) << test.field;
    else if (expected.kind == Holds::NonZero)
      EXPECT_NE(value, 0u) << test.field;
  }
}

TEST_F(CursorTest, KeepsEachFactInItsFieldWhileStartedAndAfterClosing) {
  constexpr KeyboardAttributes Small{.mask = KeyboardAttributes::All,
                                     .fixed = true,
                                     .widthPercent = 50,
                                     .heightPercent = 50,
                                     .fontSize = 12};
  ASSERT_OK(pointer->SetKeyboardAttributes(pointer, &Small));
  ASSERT_OK(pointer->StartKeyboard(pointer, 0, 0));
  MoveTo({200, 150});
  // The poll is the event in the record, whenever it runs.
  mouse.SetButtons(true);
  ASSERT_OK(BootServices().SignalEvent(reinterpret_cast<EFI_EVENT>(FieldOf(pointer, 0x000, 8))));
  ExpectFields(pointer, &FieldCase::started);

  // The count, then the kind and interface of each device, the relative one first.
  const auto* devices = reinterpret_cast<const uint64_t*>(FieldOf(pointer, 0x048, 8));
  auto address = [](const void* interface) { return reinterpret_cast<uintptr_t>(interface); };
  EXPECT_THAT(std::vector(devices, devices + 5),
              ElementsAre(2, 0, address(static_cast<EFI_SIMPLE_POINTER_PROTOCOL*>(&mouse)), 1,
                          address(static_cast<EFI_ABSOLUTE_POINTER_PROTOCOL*>(&tablet))));
  auto displays = [&] {
    // A circular list whose head is part of the record, so the walk ends when it gets back to the
    // head. An empty list points at itself.
    const auto* head =
        reinterpret_cast<const LIST_ENTRY*>(reinterpret_cast<const std::byte*>(pointer) + 0x050);
    size_t count = 0;
    for (const LIST_ENTRY* link = head->ForwardLink; link != head; link = link->ForwardLink)
      ++count;
    return count;
  };
  EXPECT_EQ(displays(), 1u);

  ASSERT_OK(pointer->PointerClose(pointer));
  ExpectFields(pointer, &FieldCase::closed);
  EXPECT_EQ(displays(), 0u);

  // Read before the event, because the pointer saves this entry at that moment and the field was
  // still zero until then.
  const auto startImage = reinterpret_cast<uintptr_t>(BootServices().StartImage);
  bed.ReadyToBoot();
  EXPECT_EQ(FieldOf(pointer, 0x0A1, 1), 1u);
  EXPECT_EQ(FieldOf(pointer, 0x0A8, 8), startImage);
}

// The driver's entry, and then the pointer's start, each with one allocation failing in turn.
TEST(CursorMemory, WithoutMemoryTheCursorIsDrawnWholeOrNotAtAll) {
  for (const bool failingEntry : {true, false}) {
    size_t nth = 0;
    bool metFailure = true;
    while (metFailure) {
      // A new scene for each round, so that nothing from a failed one carries over.
      PointerBed scene{{320, 200}, PointerBed::Loading::Later};
      Fill(scene.display, Red);
      if (failingEntry)
        scene.bed.memory.FailAllocation(++nth);
      const EFI_STATUS loaded = scene.Load();
      EXPECT_THAT(loaded, testing::AnyOf(EFI_SUCCESS, EFI_OUT_OF_RESOURCES)) << nth;
      if (!failingEntry)
        scene.bed.memory.FailAllocation(++nth);
      const EFI_STATUS status = Succeeded(loaded) ? scene.Start() : loaded;
      // False once the chosen allocation lies beyond those made, which makes this the last round.
      metFailure = scene.bed.memory.InjectedFailures() != 0;
      // An entry that could not add the cursor's pictures leaves a pointer that is never ready.
      EXPECT_THAT(status, testing::AnyOf(EFI_SUCCESS, EFI_OUT_OF_RESOURCES,
                                         failingEntry ? EFI_NOT_READY : EFI_SUCCESS))
          << nth;
      if (Failed(status)) {
        EXPECT_EQ(Marks(scene.display), Rect{}) << nth;
        continue;
      }
      // A frame that could not be drawn is drawn with the next move.
      scene.MoveTo({170, 100});
      EXPECT_EQ(Marks(scene.display).TopLeft(), (Point{170, 100})) << nth;
      EXPECT_OK(scene.pointer->PointerClose(scene.pointer));
      EXPECT_EQ(Marks(scene.display), Rect{}) << nth;
    }
    // Above 1 means that at least one round really met its failure.
    EXPECT_GT(nth, 1u);
  }
}

}  // namespace
}  // namespace qyx::pointer
