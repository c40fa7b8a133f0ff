// The hooked displays: those graphics outputs that belong to a console device.
// An overlay is shown, hidden or moved by changing its record; the next flush notices.
#pragma once

#include "platform/runtime/list.h"
#include "setuppointer/overlay/gop_hook.h"

namespace qyx::pointer {

class Compositor : Pinned {
 public:
  // The list of displays, the overlays, `started` and `readyToBoot` are fields of the protocol.
  Compositor(SetupPointerProtocol& shared, const GopMembers& hooks);
  ~Compositor() { UnhookAll(); }

  // Hooks the new displays and lets go of those that are gone.
  void Refresh();
  void UnhookAll();

  ListOf<GopHookRecord> Displays() const { return {shared_.gopHooks, &GopHookRecord::link}; }
  // These give null when there is none.
  GopHookRecord* First() const;
  GopHookRecord* Find(const EFI_GRAPHICS_OUTPUT_PROTOCOL* gop) const;

  void MarkDirty(const Rect& area);
  // From ready-to-boot until the setup utility runs again, others write straight to the frame
  // buffer, so that the flush first reads it back.
  void FlushAll();

 private:
  EFI_STATUS Hook(EFI_GRAPHICS_OUTPUT_PROTOCOL& gop);

  SetupPointerProtocol& shared_;
  GopMembers hooks_;
};

}  // namespace qyx::pointer
