// One display whose Blt and SetMode we have replaced. Drawing goes to a shadow of the screen, which
// never holds an overlay; what changed is then composed with the overlays and sent on.
#pragma once

#include <array>

#include "platform/runtime/guard.h"
#include "setuppointer/overlay/pixels.h"

namespace qyx::pointer {

struct GopMembers {
  decltype(EFI_GRAPHICS_OUTPUT_PROTOCOL::Blt) Blt;
  decltype(EFI_GRAPHICS_OUTPUT_PROTOCOL::SetMode) SetMode;
};

// The arguments of Blt.
struct BltRequest {
  Pixel* buffer;
  EFI_GRAPHICS_OUTPUT_BLT_OPERATION operation;
  size_t sourceX;
  size_t sourceY;
  size_t destinationX;
  size_t destinationY;
  size_t width;
  size_t height;
  size_t delta;
};

class GopHookRecord : Pinned {
 public:
  // The overlays are shown as their records say at each flush, the keyboard below the cursor.
  GopHookRecord(EFI_GRAPHICS_OUTPUT_PROTOCOL& gop, const OverlayRecord& keyboard,
                const OverlayRecord& cursor);

  // Leaves the display alone when it fails.
  EFI_STATUS Hook(const GopMembers& hooks);
  // Only while the display exists. Destroying the record does not touch it.
  void Unhook();

  const EFI_GRAPHICS_OUTPUT_PROTOCOL* Gop() const { return &gop_; }
  const GopMembers& SavedMembers() const { return saved_; }
  const Rect& Screen() const { return screen_; }

  // Fills the shadow from the screen, which must not show an overlay.
  void CaptureScreen();

  EFI_STATUS PassBlt(const BltRequest& request) const;
  EFI_STATUS EmulateBlt(const BltRequest& request);

  void MarkDirty(const Rect& area);
  EFI_STATUS Flush();
  // First takes in what others have written to the frame buffer there, as they do after
  // ready-to-boot.
  EFI_STATUS FlushWithReadBack();
  // Draws the overlays again if somebody has written over them in the frame buffer.
  void RepairOverlays();

  LIST_ENTRY link{};

 private:
  // Bottom first: the keyboard, then the cursor. A hidden one is all zero.
  using Overlays = std::array<Surface, 2>;

  Overlays VisibleOverlays() const;
  Surface Shadow() { return {shadow_.data(), screen_}; }
  Surface Composed() { return {composed_.data(), screen_}; }

  Result<Rect> OnScreen(size_t x, size_t y, const BltRequest& request) const;
  void Fill(const Rect& area, Pixel colour);
  void CopyWithinShadow(const Rect& from, const Rect& to);
  void NoteOverlayChanges();
  Rect RowsToCompose(const Rect& area) const;
  void Compose(const Rect& area);
  EFI_STATUS Transfer(EFI_GRAPHICS_OUTPUT_BLT_OPERATION operation, const Surface& surface,
                      const Rect& area) const;
  bool ReadBack(const Rect& area);

  EFI_GRAPHICS_OUTPUT_PROTOCOL& gop_;
  const OverlayRecord& keyboard_;
  const OverlayRecord& cursor_;
  const GopMembers saved_;
  const Rect screen_;
  Rect dirty_;

  Vector<Pixel> shadow_;
  // What the screen shows under `drawn_`. Everywhere else it shows the shadow.
  Vector<Pixel> composed_;
  Vector<Pixel> readBack_;
  Overlays drawn_{};
};

}  // namespace qyx::pointer
