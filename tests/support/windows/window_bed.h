// A test bed with a display and the board's window manager started on it, and a user's hands.
#pragma once

#include <vector>

#include "include/window_manager.h"
#include "platform/runtime/protocol.h"
#include "platform/uefi/console.h"
#include "tests/support/fake_graphics.h"
#include "tests/support/test_bed.h"

namespace qyx::test {

// Every action ends with a run of the message loop, as it does in the display engine.
class WindowBed {
 public:
  explicit WindowBed(Size screenSize);

  void Pump();
  void Wait(Duration duration);
  void Press(EFI_INPUT_KEY stroke);
  void MovePointer(Point point, WParam heldButtons = 0);
  void Click(Point point);

  // The rectangles that were sent to the display since the last call.
  std::vector<Rect> TakeSentAreas();

  TestBed bed;
  FakeGraphics display;
  WindowManagerProtocol& manager;
};

}  // namespace qyx::test
