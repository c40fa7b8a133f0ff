#include "displayengine/setup/consoles.h"

#include "displayengine/setup/graphics_modes.h"
#include "displayengine/setup/window/main_window.h"
#include "displayengine/toolkit/drawing/image_table.h"
#include "displayengine/toolkit/drawing/window_system.h"
#include "displayengine/toolkit/toolkit.h"
#include "include/display_engine.h"
#include "platform/runtime/protocol.h"

namespace qyx::canvas {
namespace {

constexpr Resolution TextCell{8, 19};

EFI_STATUS StartWindowManager() {
  // The pointer draws from a timer at this level.
  const RaisedTpl withoutPointer{TPL_NOTIFY};
  return WindowManager().Start(1) < 0 ? EFI_INVALID_PARAMETER : EFI_SUCCESS;
}

EFI_STATUS InitWindowManager(EFI_GRAPHICS_OUTPUT_PROTOCOL& display) {
  (void)RegisterImagePackage();
  (void)WindowManager().AddDisplay(&display);
  if (const EFI_STATUS status = StartWindowManager(); Failed(status)) {
    (void)WindowManager().RemoveDisplay(&display);
    return status;
  }
  // The controls of a class that is missing are left out.
  (void)RegisterClasses(ToolkitClasses());
  (void)RegisterClasses(SetupClasses());
  return EFI_SUCCESS;
}

}  // namespace

EFI_GRAPHICS_OUTPUT_PROTOCOL* Consoles::FirstDisplay() const {
  return empty() ? nullptr : consoles_.front().display;
}

EFI_STATUS Consoles::Attach(const BrowserConsoleDevice& device) {
  auto& display = *TRY(HandleProtocol<EFI_GRAPHICS_OUTPUT_PROTOCOL>(device.handle));
  TRY(SetBestGopMode(display, resolution_.GetEngineResolution(EngineIdGuid),
                     settings_.fallbackMode));
  if (auto* text = FindProtocol<EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL>(device.handle)) {
    const EFI_GRAPHICS_OUTPUT_MODE_INFORMATION& mode = *display.Mode->Info;
    (void)SetTextModeExact(*text, mode.HorizontalResolution / TextCell.width,
                           mode.VerticalResolution / TextCell.height);
  }

  if (Failed(consoles_.Reserve(consoles_.size() + 1)))
    return EFI_UNSUPPORTED;
  TRY(empty() ? InitWindowManager(display) : WindowManager().AddDisplay(&display));
  return consoles_.Append({device.handle, &display});
}

EFI_STATUS Consoles::Detach(const BrowserConsoleDevice& device) {
  const auto* console = std::ranges::find(consoles_, device.handle, &ConsoleRecord::handle);
  if (console == consoles_.end())
    return EFI_NOT_FOUND;
  (void)WindowManager().RemoveDisplay(console->display);
  consoles_.Remove(static_cast<size_t>(console - consoles_.begin()));
  return EFI_SUCCESS;
}

EFI_STATUS Consoles::BlitToConsoles(EFI_GRAPHICS_OUTPUT_BLT_PIXEL* pixels, Resolution size) const {
  for (const ConsoleRecord& console : consoles_) {
    TRY(console.display->Blt(console.display, pixels, EfiBltBufferToVideo, 0, 0, 0, 0, size.width,
                             size.height, 0));
  }
  return empty() ? EFI_NOT_FOUND : EFI_SUCCESS;
}

}  // namespace qyx::canvas
