// The displays that the browser has given to the engine. The window manager runs while there is
// one.
#pragma once

#include "displayengine/setup/resolution.h"
#include "include/display_records.h"
#include "platform/runtime/vector.h"
#include "platform/uefi/graphics.h"

namespace qyx::canvas {

class Consoles {
 public:
  explicit Consoles(const Settings& settings) : settings_(settings), resolution_(settings) {}

  bool empty() const { return consoles_.empty(); }
  // Null when there is none.
  EFI_GRAPHICS_OUTPUT_PROTOCOL* FirstDisplay() const;

  // Sets the display's mode, and lets the window manager draw on it.
  EFI_STATUS Attach(const BrowserConsoleDevice& device);
  // After the last one the caller shuts the window manager down.
  EFI_STATUS Detach(const BrowserConsoleDevice& device);

  // Shows a picture at the top left of every display, past the window manager. It stops at the
  // first failure. EFI_NOT_FOUND without a console.
  EFI_STATUS BlitToConsoles(EFI_GRAPHICS_OUTPUT_BLT_PIXEL* pixels, Resolution size) const;

 private:
  struct ConsoleRecord {
    EFI_HANDLE handle;
    EFI_GRAPHICS_OUTPUT_PROTOCOL* display;
  };

  const Settings& settings_;
  ResolutionPolicy resolution_;
  Vector<ConsoleRecord> consoles_;
};

}  // namespace qyx::canvas
