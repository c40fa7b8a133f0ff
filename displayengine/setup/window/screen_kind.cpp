#include "displayengine/setup/window/screen_kind.h"

#include "displayengine/browser/menu_entry.h"
#include "displayengine/setup/engine_context.h"
#include "include/form_set_classes.h"

namespace qyx::canvas {

ScreenKind CurrentScreenKind() {
  if (CurrentPage() == nullptr)
    return ScreenKind::DialogsOnly;
  const EFI_GUID formSet = CurrentPage()->formSetGuid;
  if (formSet == FrontPageFormSetGuid)
    return ScreenKind::FrontPage;
  if (formSet == BootDeviceMenuFormSetGuid)
    return ScreenKind::BootDeviceMenu;
  return formSet == PavikMenuFormSetGuid ? ScreenKind::PavikMenu : ScreenKind::Setup;
}

bool HasSeveralPages() {
  const Result<OwnedSetupMenu> menu = GetSetupMenu();
  return menu && (*menu)->pageCount != 1;
}

}  // namespace qyx::canvas
