// The hooked displays: those graphics outputs that belong to a console device.
// An overlay is shown, hidden or moved by changing its record; the next flush notices.
#pragma once

#include "platform/runtime/list.h"
#include "setuppointer/overlay/gop_hook.h"

namespace qyx::pointer {

class Compositor : Pinned {
 public:
  // The cursor's record and `started` are the protocol's, which the display engine shares.
  Compositor(const SetupPointerProtocol& shared, const GopMembers& hooks);
  ~Compositor() { UnhookAll(); }

  // Hooks the new displays and lets go of those that are gone.
  void Refresh();
  void UnhookAll();

  ListOf<GopHookRecord> Displays() const { return {displays_, &GopHookRecord::link}; }
  // These give null when there is none.
  GopHookRecord* First() const;
  GopHookRecord* Find(const EFI_GRAPHICS_OUTPUT_PROTOCOL* gop) const;

  void MarkDirty(const Rect& area);
  void FlushAll();

  // Hidden and all zero while the keyboard is closed, but for the corner where it was last.
  OverlayRecord& KeyboardOverlay() { return keyboardOverlay_; }
  const OverlayRecord& KeyboardOverlay() const { return keyboardOverlay_; }

  // From ready-to-boot until the setup utility runs again, others write straight to the frame
  // buffer, so that a flush first reads it back.
  bool ReadyToBoot() const { return readyToBoot_; }
  void SetReadyToBoot(bool passed) { readyToBoot_ = passed; }

 private:
  EFI_STATUS Hook(EFI_GRAPHICS_OUTPUT_PROTOCOL& gop);

  const SetupPointerProtocol& shared_;
  GopMembers hooks_;
  LIST_ENTRY displays_{};
  OverlayRecord keyboardOverlay_{};
  bool readyToBoot_ = false;
};

}  // namespace qyx::pointer
