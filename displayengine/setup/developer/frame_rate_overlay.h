// Shows in the top left corner how many frames a second the engine manages.
#pragma once

#include "displayengine/setup/consoles.h"
#include "displayengine/setup/developer/profiler.h"
#include "displayengine/toolkit/controls/control.h"

namespace qyx::canvas {

// It holds objects of the window manager, and must go before that is shut down.
class FrameRateOverlay : Pinned {
 public:
  // What a frame is.
  enum class Mode : uint8_t {
    Off = 0,
    Repaint = 1,  // The whole window is painted.
    Blit = 2,     // A finished picture is sent to the displays.
    Idle = 4,     // Only the overlay is drawn.
  };

  explicit FrameRateOverlay(const Consoles& consoles);
  ~FrameRateOverlay();

  EFI_STATUS Start();
  void DrawFrameRateOverlay(Mode mode, Control& mainWindow);

 private:
  using Pixels = Vector<EFI_GRAPHICS_OUTPUT_BLT_PIXEL>;

  bool CountFrame();
  Size ContextSize() const;
  void ShowText(Control& mainWindow) const;
  void CaptureText(Control& mainWindow);

  const Consoles& consoles_;
  Profiler* profiler_ = nullptr;
  DeviceContext* context_ = nullptr;
  GraphicsObject* bitmap_ = nullptr;
  Pixels captured_;
  Pixels sent_;
  uint64_t frames_ = 1;
  uint64_t lastReport_;
};

}  // namespace qyx::canvas
