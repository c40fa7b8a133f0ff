#include "setuppointer/overlay/compositor.h"

#include <algorithm>

#include "platform/runtime/protocol.h"
#include "platform/uefi/console.h"
#include "platform/uefi/device_path.h"

namespace qyx::pointer {
namespace {

using Gop = EFI_GRAPHICS_OUTPUT_PROTOCOL;

bool IsConsoleDevice(EFI_HANDLE handle) {
  return FindProtocol<EFI_DEVICE_PATH_PROTOCOL>(handle) != nullptr &&
         FindProtocol<EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL>(handle) != nullptr;
}

void Destroy(GopHookRecord& display) {
  RemoveFromList(display.link);
  PoolDeleter{}(&display);
}

}  // namespace

Compositor::Compositor(SetupPointerProtocol& shared, const GopMembers& hooks)
    : shared_(shared), hooks_(hooks) {
  InitializeList(shared.gopHooks);
}

void Compositor::Refresh() {
  const auto handles = LocateHandles<Gop>();
  if (!handles)
    return;

  for (GopHookRecord& display : Displays()) {
    auto carriesIt = [&](EFI_HANDLE handle) { return FindProtocol<Gop>(handle) == display.Gop(); };
    auto isItsConsole = [&](EFI_HANDLE handle) {
      return carriesIt(handle) && IsConsoleDevice(handle);
    };
    if (std::ranges::any_of(*handles, isItsConsole))
      continue;
    // It has stopped being a console, but others can still draw on it.
    if (std::ranges::any_of(*handles, carriesIt))
      display.Unhook();
    Destroy(display);
  }

  for (EFI_HANDLE handle : *handles) {
    Gop* gop = FindProtocol<Gop>(handle);
    if (gop != nullptr && IsConsoleDevice(handle) && Find(gop) == nullptr)
      (void)Hook(*gop);
  }
}

void Compositor::UnhookAll() {
  for (GopHookRecord& display : Displays()) {
    display.Unhook();
    Destroy(display);
  }
}

GopHookRecord* Compositor::First() const {
  return IsListEmpty(shared_.gopHooks) ? nullptr : &*Displays().begin();
}

GopHookRecord* Compositor::Find(const Gop* gop) const {
  for (GopHookRecord& display : Displays()) {
    if (display.Gop() == gop)
      return &display;
  }
  return nullptr;
}

void Compositor::MarkDirty(const Rect& area) {
  for (GopHookRecord& display : Displays())
    display.MarkDirty(area);
}

void Compositor::FlushAll() {
  for (GopHookRecord& display : Displays())
    (void)(shared_.readyToBoot ? display.FlushWithReadBack() : display.Flush());
}

EFI_STATUS Compositor::Hook(Gop& gop) {
  auto display = TRY(Make<GopHookRecord>(gop, shared_.keyboardOverlay, shared_.cursorOverlay));
  TRY(display->Hook(hooks_));
  if (shared_.started)
    display->CaptureScreen();
  AppendToList(shared_.gopHooks, display.release()->link);
  return EFI_SUCCESS;
}

}  // namespace qyx::pointer
