// The back buffer that all windows draw into, and the displays that show it.
#pragma once

#include <array>

#include "board/windowmanager/drawn_texts.h"
#include "board/windowmanager/surface.h"
#include "platform/uefi/graphics.h"

namespace qyx::windows {

// Pixels reach a display only through its Blt member, read anew for each call: the setup pointer
// replaces that member to lay its cursor over the picture.
class Screen {
 public:
  EFI_STATUS AddDisplay(EFI_GRAPHICS_OUTPUT_PROTOCOL& display);
  EFI_STATUS RemoveDisplay(EFI_GRAPHICS_OUTPUT_PROTOCOL& display);

  // Makes a back buffer of the size of the first display.
  EFI_STATUS Open();
  void Close();
  bool IsOpen() { return BackBuffer().pixels != nullptr; }

  Surface BackBuffer() { return backBuffer_.View(); }

  void MarkDirty(Rect area);
  // Answers whether there was anything to send.
  bool SendDirtyAreas();

  // What the back buffer shows.
  DrawnTexts texts;

 private:
  void Send(EFI_GRAPHICS_OUTPUT_PROTOCOL& display, const Rect& area);

  PixelBuffer backBuffer_;
  Vector<EFI_GRAPHICS_OUTPUT_PROTOCOL*> displays_;
  std::array<Rect, 8> dirtyAreas_{};  // They do not overlap.
  size_t dirtyCount_ = 0;
};

}  // namespace qyx::windows
