// The fixture of the tests that drive controls with keys and the pointer.
#pragma once

#include <gmock/gmock.h>

#include "tests/displayengine/toolkit/toolkit_bed.h"
#include "tests/support/expect.h"
#include "tests/support/pictures/screenshot.h"

namespace qyx::canvas {

using namespace std::chrono_literals;
using testing::ElementsAre;
using testing::IsEmpty;

inline void PrintTo(const Notification& notification, std::ostream* out) {
  *out << std::hex << notification.message << " from " << test::ToUtf8(notification.sender);
}

class ToolkitTest : public testing::Test, public ToolkitBed {
 public:
  ToolkitTest() : ToolkitBed{{640, 400}} {}

  template <typename T = Control>
  T& Find(StringView name) {
    T* control = frame->FindChild<T>(name);
    VERIFY(control != nullptr);
    return *control;
  }

  Rect RectOf(StringView name) { return Find(name).ScreenRect(); }
  static Point CenterOf(const Control& control) {
    const Rect rect = control.ScreenRect();
    return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
  }

  void Set(StringView name, StringView attributes) {
    ApplyAttributeList(&Find(name), attributes);
    Pump();
  }

  void Scan(uint16_t scanCode, int times = 1) {
    while (times-- > 0)
      Press({scanCode, 0});
  }
  void Type(StringView text) {
    for (const char16_t character : text)
      Press({0, character});
  }

  void Hold(Point point) { MovePointer(point, LeftButtonHeld); }
  void Drag(Point from, Point to) {
    Hold(from);
    Hold(to);
    MovePointer(to);
  }

  std::string Focused() const { return test::ToUtf8(FocusedControl()->Name()); }
  std::vector<Notification> TakeNotifications() { return std::exchange(notifications, {}); }
  test::Picture Screen() const { return test::Screenshot(display); }
};

}  // namespace qyx::canvas
