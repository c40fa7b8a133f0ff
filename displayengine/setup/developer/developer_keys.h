// Keys for whoever works on the engine, with `Settings::developerKeys`:
//
//   0        the layout trace, on and off
//   1, 2     the main window at 1024 x 768, and at 1366 x 768
//   3, 4, 5  the modes of the frame-rate overlay, each on and off
//   N, P     the next and the previous page of the setup menu
#pragma once

#include "displayengine/setup/developer/frame_rate_overlay.h"

namespace qyx::canvas {

class DeveloperKeys {
 public:
  explicit DeveloperKeys(const Consoles& consoles) : consoles_(consoles) {}

  // False for a character that is none of the keys.
  bool OnCharacter(char16_t character, Control& mainWindow);
  void OnTick(Control& mainWindow);
  // Before the window manager is shut down.
  void Reset() { overlay_.reset(); }

 private:
  void ToggleOverlay(FrameRateOverlay::Mode mode, Control& mainWindow);
  EFI_STATUS MakeOverlay();

  const Consoles& consoles_;
  FrameRateOverlay::Mode mode_ = FrameRateOverlay::Mode::Off;
  Owned<FrameRateOverlay> overlay_;
};

}  // namespace qyx::canvas
