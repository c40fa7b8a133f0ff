// The window manager and the artwork over the real graphics output, timers and HII image protocol.
#include "displayengine/toolkit/drawing/image_effects.h"
#include "displayengine/toolkit/drawing/image_table.h"
#include "displayengine/toolkit/drawing/window_system.h"
#include "platform/runtime/event.h"
#include "platform/runtime/protocol.h"
#include "tests/bench/repaint/sample_page.h"
#include "tests/vm/support/check.h"

namespace qyx::test {
namespace {

using canvas::WindowManager;

// Answers whether a timer message was among them.
bool DispatchMessages() {
  bool sawTimer = false;
  MessageRecord record{};
  while (WindowManager().PeekMessage(&record, nullptr, 0, 0, PeekMode::Remove)) {
    sawTimer |= record.message == msg::Timer;
    WindowManager().DispatchMessage(&record);
  }
  return sawTimer;
}

EFI_STATUS CheckArtwork() {
  for (EFI_IMAGE_ID id = 1; id <= canvas::CursorImageId; ++id) {
    const EFI_IMAGE_INPUT image = MUST(canvas::LoadEngineImage(id));
    Check(canvas::FirstVisibleColor(image).has_value());
    FreePool(image.Bitmap);
  }
  const auto isHalfCovered = [](auto pixel) { return pixel.Reserved > 64 && pixel.Reserved < 192; };
  Check(std::ranges::any_of(canvas::PixelsOf(*canvas::GetImageByName(u"@K07Success")),
                            isHalfCovered));
  return EFI_SUCCESS;
}

// Averaged, since the board's only clock ticks every 10 ms.
EFI_STATUS ReportRepaintTime(canvas::Frame& frame) {
  Event second;
  MUST(second.Create(EVT_TIMER));
  MUST(second.SetTimer(TimerRelative, TimerSeconds(1)));
  uint32_t repaints = 0;
  do {
    frame.Invalidate();
    DispatchMessages();
    ++repaints;
  } while (!second.IsSignaled());
  Log("A full repaint takes %d ms", 1000 / repaints);
  return EFI_SUCCESS;
}

}  // namespace

EFI_STATUS RunChecks() {
  MUST(canvas::ConnectWindowManager());
  MUST(WindowManager().AddDisplay(MUST(LocateProtocol<EFI_GRAPHICS_OUTPUT_PROTOCOL>())));
  Check(WindowManager().Start(1) >= 0);
  MUST(CheckArtwork());

  canvas::Frame& frame =
      *MUST(ShowSamplePage({WindowManager().GetSystemMetrics(SystemMetric::ScreenWidth),
                            WindowManager().GetSystemMetrics(SystemMetric::ScreenHeight)}));
  WindowManager().SetTimer(frame.GetWindow(), 0, 50, nullptr);
  while (!DispatchMessages()) {
  }
  MUST(ReportRepaintTime(frame));

  Log("The page is shown");
  WaitForKey();
  WindowManager().Shutdown();
  return EFI_SUCCESS;
}

}  // namespace qyx::test
