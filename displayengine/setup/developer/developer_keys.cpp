#include "displayengine/setup/developer/developer_keys.h"

#include "displayengine/browser/browser_events.h"
#include "displayengine/browser/menu_entry.h"
#include "displayengine/setup/engine_context.h"
#include "displayengine/toolkit/toolkit.h"
#include "displayengine/values/step_direction.h"

namespace qyx::canvas {
namespace {

using Mode = FrameRateOverlay::Mode;

EFI_STATUS StepMenuPage(StepDirection direction) {
  if (CurrentPage() == nullptr)
    return EFI_NOT_READY;
  const OwnedSetupMenu menu = TRY(GetSetupMenu());
  const std::span<const PageRecord> pages = PagesOf(*menu);
  const size_t step = direction == StepDirection::Increase ? 1 : pages.size() - 1;
  for (size_t index = 0; index < pages.size(); ++index) {
    if (HandleIndexOfPage(pages[index].pageId) == HandleIndexOfPage(CurrentPage()->pageId)) {
      SendSelectMenuEvent(pages[(index + step) % pages.size()].pageId);
      return EFI_SUCCESS;
    }
  }
  return EFI_NOT_FOUND;
}

}  // namespace

bool DeveloperKeys::OnCharacter(char16_t character, Control& mainWindow) {
  // clang-format off
  switch (ToUpper(character)) {
    case u'0': Toolkit().layoutTrace = !Toolkit().layoutTrace;  return true;
    case u'1': mainWindow.SetControlRect({0, 0, 1024, 768});    return true;
    case u'2': mainWindow.SetControlRect({0, 0, 1366, 768});    return true;
    case u'3': ToggleOverlay(Mode::Repaint, mainWindow);        return true;
    case u'4': ToggleOverlay(Mode::Blit, mainWindow);           return true;
    case u'5': ToggleOverlay(Mode::Idle, mainWindow);           return true;
    case u'N': (void)StepMenuPage(StepDirection::Increase);     return true;
    case u'P': (void)StepMenuPage(StepDirection::Decrease);     return true;
    default:                                                    return false;
  }
  // clang-format on
}

void DeveloperKeys::ToggleOverlay(Mode mode, Control& mainWindow) {
  mode_ = mode == mode_ ? Mode::Off : mode;
  mainWindow.Invalidate();
}

void DeveloperKeys::OnTick(Control& mainWindow) {
  if (mode_ != Mode::Off && (overlay_ != nullptr || Succeeded(MakeOverlay())))
    overlay_->DrawFrameRateOverlay(mode_, mainWindow);
}

EFI_STATUS DeveloperKeys::MakeOverlay() {
  Owned<FrameRateOverlay> overlay = TRY(Make<FrameRateOverlay>(consoles_));
  TRY(overlay->Start());
  overlay_ = std::move(overlay);
  return EFI_SUCCESS;
}

}  // namespace qyx::canvas
