// CursorOverlayDxe with a console around it: a keyboard, a mouse, a tablet and a display.
#pragma once

#include "platform/runtime/device_path.h"
#include "platform/runtime/protocol.h"
#include "setuppointer/pointer_driver.h"
#include "tests/support/fake_console.h"
#include "tests/support/fake_graphics.h"
#include "tests/support/fake_hii.h"
#include "tests/support/fake_pointers.h"
#include "tests/support/test_bed.h"

namespace qyx::pointer {

inline EFI_HANDLE NewPhysicalDevice() {
  return test::Bed().protocols.Install(EFI_DEVICE_PATH_PROTOCOL::Guid, DevicePathView{}.Raw());
}

struct Display : test::FakeGraphics {
  explicit Display(std::vector<Resolution> modes)
      : FakeGraphics{std::move(modes), NewPhysicalDevice()} {}

  test::FakeTextOutput text{handle};
};

struct PointerBed {
  static constexpr auto PollPeriod = std::chrono::milliseconds{20};

  // A test that loads the driver itself says `Later`.
  enum class Loading { Now, Later };

  explicit PointerBed(test::FakeGraphics::Resolution size = {1920, 1080},
                      Loading loading = Loading::Now)
      : display{{size, {1024, 768}}} {
    console.MakeConsole();
    if (loading == Loading::Now)
      VERIFY(Succeeded(Load()));
  }

  EFI_STATUS Load() {
    TRY(bed.LoadDxe(StartOnce<PointerDriver>));
    pointer = TRY(LocateProtocol<SetupPointerProtocol>());
    return EFI_SUCCESS;
  }

  EFI_STATUS Start() {
    TRY(pointer->PointerStart(pointer));
    Poll();
    return EFI_SUCCESS;
  }

  void Poll(int times = 1) { bed.events.Advance(times * PollPeriod); }

  void MoveTo(Point point) {
    mouse.Move((point.x - pointer->cursorX) * 2560, (point.y - pointer->cursorY) * 2560);
    Poll();
  }

  void SetButton(bool down) {
    mouse.SetButtons(down);
    Poll();
  }

  test::TestBed bed;
  test::FakeHii hii;
  test::FakeKeyboard console;
  test::FakeMouse mouse{console.handle};
  test::FakeTablet tablet{0x8000, 0x8000, console.handle};
  test::FakeMouse physicalMouse{NewPhysicalDevice()};
  Display display;
  SetupPointerProtocol* pointer = nullptr;
};

}  // namespace qyx::pointer
