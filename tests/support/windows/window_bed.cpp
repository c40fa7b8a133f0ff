/*
 * Runs the board's window manager on a fake display and plays the user in front of it. Input goes
 * straight into the manager's protocol and time into the fake events, and Pump then empties the
 * message queue before the action returns, so a test can look at the result at once.
 */
#include "tests/support/windows/window_bed.h"

#include "board/windowmanager/window_manager.h"

namespace qyx::test {
namespace {

// Called from the last member initializer, so `bed` and `display` have to stay declared before
// `manager` in the class.
WindowManagerProtocol& StartWindowManager(TestBed& bed, FakeGraphics& display) {
  VERIFY(Succeeded(bed.LoadDxe(StartOnce<windows::WindowManager>)));
  auto& manager = *FindProtocol<WindowManagerProtocol>();
  VERIFY(Succeeded(manager.AddDisplay(&display)));
  VERIFY(manager.Start(1) >= 0);
  return manager;
}

}  // namespace

WindowBed::WindowBed(Size screenSize)
    : display(
          {{static_cast<uint32_t>(screenSize.width), static_cast<uint32_t>(screenSize.height)}}),
      manager(StartWindowManager(bed, display)) {}

void WindowBed::Pump() {
  MessageRecord record{};
  while (manager.PeekMessage(&record, nullptr, 0, 0, PeekMode::Remove)) {
    manager.TranslateMessage(&record);
    manager.DispatchMessage(&record);
  }
}

// Two and a half ticks become steps of 1, 1 and 0.5, with a pump after each. A zero duration does
// not pump.
void WindowBed::Wait(Duration duration) {
  for (; duration > Duration::zero(); duration -= FakeEvents::TimerTick) {
    bed.events.Advance(std::min(duration, FakeEvents::TimerTick));
    Pump();
  }
}

void WindowBed::Press(EFI_INPUT_KEY stroke) {
  const EFI_KEY_DATA key{.Key = stroke};
  VERIFY(Succeeded(manager.KeyInput(&key)));
  Pump();
}

void WindowBed::MovePointer(Point point, WParam heldButtons) {
  const EFI_ABSOLUTE_POINTER_STATE state{.CurrentX = static_cast<uint64_t>(point.x),
                                         .CurrentY = static_cast<uint64_t>(point.y),
                                         .ActiveButtons = static_cast<uint32_t>(heldButtons)};
  VERIFY(Succeeded(manager.PointerInput(0, &state)));
  Pump();
}

void WindowBed::Click(Point point) {
  MovePointer(point, LeftButtonHeld);
  MovePointer(point);
}

std::vector<Rect> WindowBed::TakeSentAreas() {
  std::vector<Rect> areas;
  // The exchange empties the list for the next call. Right and bottom are exclusive: x 10 and
  // width 5 give 15.
  for (const auto& [operation, x, y, width, height] : std::exchange(display.transfers, {})) {
    areas.push_back({static_cast<int32_t>(x), static_cast<int32_t>(y),
                     static_cast<int32_t>(x + width), static_cast<int32_t>(y + height)});
  }
  return areas;
}

}  // namespace qyx::test
