// A white screen to draw on, with the drawing layer connected.
#pragma once

#include <gmock/gmock.h>

#include "displayengine/toolkit/drawing/window_system.h"
#include "tests/support/expect.h"
#include "tests/support/fake_hii.h"
#include "tests/support/pictures/screenshot.h"
#include "tests/support/windows/window_bed.h"

namespace qyx::canvas {

inline constexpr Color Black = 0xFF000000;
inline constexpr Color White = 0xFFFFFFFF;
inline constexpr Color Red = 0xFFFF0000;

class DrawingTest : public testing::Test, protected test::WindowBed {
 protected:
  // Members are built before this body runs, so `context` is fetched while the window manager is
  // not yet connected, and the clearing comes after the connection.
  explicit DrawingTest(Size size = {320, 120}) : WindowBed{size} {
    EXPECT_OK(ConnectWindowManager());
    Clear();
  }

  void Clear(Color color = White) {
    const Rect everything{0, 0, INT16_MAX, INT16_MAX};
    manager.FillRect(context, &everything, color);
  }

  // Leaves the screen white again.
  test::Picture TakePicture() {
    // Pump brings pending drawing to the display. The fill that Clear adds afterwards has not
    // reached it when the screenshot is taken, so the picture still shows the drawing.
    Pump();
    Clear();
    return Screenshot(display);
  }

  test::FakeHii hii;
  DeviceContext* context = manager.GetDC(nullptr);
};

}  // namespace qyx::canvas
