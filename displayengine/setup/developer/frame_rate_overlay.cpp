#include "displayengine/setup/developer/frame_rate_overlay.h"

#include "displayengine/toolkit/drawing/text.h"
#include "displayengine/toolkit/drawing/window_system.h"
#include "library/chipset/timer.h"
#include "platform/hardware/cpu.h"
#include "platform/runtime/print.h"

namespace qyx::canvas {
namespace {

constexpr Size TextSize{300, 20};
constexpr Resolution CaptureSize{1024, 768};
static_assert(TextSize.width <= CaptureSize.width && TextSize.height <= CaptureSize.height);

constexpr Color White = 0xFFFFFFFF;
constexpr Color Black = 0xFF000000;
constexpr uint64_t NanosecondsBetweenReports = 1'000'000'000;
constexpr size_t ReportSlot = 2;

}  // namespace

FrameRateOverlay::FrameRateOverlay(const Consoles& consoles)
    : consoles_(consoles), lastReport_(ReadTsc()) {}

FrameRateOverlay::~FrameRateOverlay() {
  WindowManager().DeleteDC(context_);
  WindowManager().DeleteObject(bitmap_);
}

EFI_STATUS FrameRateOverlay::Start() {
  WindowManagerProtocol& windows = WindowManager();
  profiler_ = GetProfiler();
  captured_ = TRY(Pixels::WithSize(size_t{CaptureSize.width} * CaptureSize.height));
  sent_ = TRY(captured_.Clone());
  context_ = windows.CreateCompatibleDC(nullptr);
  bitmap_ = windows.CreateCompatibleBitmap(context_, TextSize.width, TextSize.height);
  if (profiler_ == nullptr || context_ == nullptr || bitmap_ == nullptr)
    return EFI_OUT_OF_RESOURCES;
  windows.SelectObject(context_, bitmap_);
  const Rect all = RectAt({0, 0}, ContextSize());
  windows.FillRect(context_, &all, White);
  profiler_->ProfilerStart(ReportSlot);
  return EFI_SUCCESS;
}

void FrameRateOverlay::DrawFrameRateOverlay(Mode mode, Control& mainWindow) {
  const bool hasNewText = CountFrame();
  switch (mode) {
    case Mode::Repaint:
      mainWindow.Invalidate();
      // Now, or the paint would cover the text.
      WindowManager().SendMessage(mainWindow.GetWindow(), msg::Paint, 0, 0);
      ShowText(mainWindow);
      break;
    case Mode::Blit:
      if (hasNewText)
        CaptureText(mainWindow);
      std::ranges::copy(captured_, sent_.begin());
      (void)consoles_.BlitToConsoles(sent_.data(), CaptureSize);
      break;
    case Mode::Idle:
      if (hasNewText)
        ShowText(mainWindow);
      break;
    case Mode::Off:
      break;
  }
}

// Answers whether the text has changed.
bool FrameRateOverlay::CountFrame() {
  ++frames_;
  const uint64_t now = ReadTsc();
  const uint64_t elapsed = profiler_->Nanoseconds(now - lastReport_);
  if (elapsed <= NanosecondsBetweenReports)
    return false;
  lastReport_ = now;
  profiler_->ProfilerStop(ReportSlot);
  profiler_->ProfilerStart(ReportSlot);

  std::array<char16_t, 64> buffer;
  const StringView text =
      FormatTo(buffer, u"%020ld, %04ld fps", elapsed, std::exchange(frames_, 0) + 1);
  Rect rect = RectAt({0, 0}, TextSize);
  DrawTextEx(context_, DefaultFontSize, rect, text, Black, White, TextFlag::SingleLine);
  return true;
}

Size FrameRateOverlay::ContextSize() const {
  WindowManagerProtocol& windows = WindowManager();
  return {windows.GetDeviceCaps(context_, DeviceCapability::Width),
          windows.GetDeviceCaps(context_, DeviceCapability::Height)};
}

void FrameRateOverlay::ShowText(Control& mainWindow) const {
  WindowManagerProtocol& windows = WindowManager();
  if (DeviceContext* target = windows.GetDC(mainWindow.GetWindow())) {
    windows.BitBlt(target, 0, 0, TextSize.width, TextSize.height, context_, 0, 0, BlitMode::Copy);
    windows.ReleaseDC(mainWindow.GetWindow(), target);
  }
}

// The rows of the overlay's context go into the picture that is sent. The window manager lets
// nobody read a memory context, so they are drawn where they will be sent to, and read back from
// the first display at once.
void FrameRateOverlay::CaptureText(Control& mainWindow) {
  EFI_GRAPHICS_OUTPUT_PROTOCOL* display = consoles_.FirstDisplay();
  if (display == nullptr)
    return;
  ShowText(mainWindow);
  const Size size = ContextSize();
  (void)display->Blt(display, captured_.data(), EfiBltVideoToBltBuffer, 0, 0, 0, 0,
                     static_cast<size_t>(std::clamp(size.width, 0, int32_t{CaptureSize.width})),
                     static_cast<size_t>(std::clamp(size.height, 0, int32_t{CaptureSize.height})),
                     CaptureSize.width * sizeof(EFI_GRAPHICS_OUTPUT_BLT_PIXEL));
}

}  // namespace qyx::canvas
