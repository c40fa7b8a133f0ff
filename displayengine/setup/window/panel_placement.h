// Putting the panels of the main window where the layout package wants them.
#pragma once

#include "displayengine/setup/window/screen_kind.h"
#include "displayengine/toolkit/controls/control.h"

namespace qyx::canvas {

// Each is the name of a class, and of its one control in the markup.
namespace panel_name {
inline constexpr StringView OwnerDraw = u"QyxOwnerDrawPanel";
inline constexpr StringView SetupMenu = u"QyxSetupMenuPanel";
inline constexpr StringView FormTitle = u"QyxFormTitlePanel";
inline constexpr StringView SetupPage = u"QyxSetupPagePanel";
inline constexpr StringView HelpText = u"QyxHelpTextPanel";
inline constexpr StringView HotKey = u"QyxHotkeyPanel";
}  // namespace panel_name

// Hides the panels that the layout lacks. Without any layout, all stay as the markup has them.
EFI_STATUS PlacePanels(Control& mainWindow, ScreenKind kind);

// The place for something of this size in the middle of the main window.
constexpr Rect CenteredIn(const Rect& window, Size size) {
  return RectAt({window.right / 2 - size.width / 2 - 1, window.bottom / 2 - size.height / 2}, size);
}

}  // namespace qyx::canvas
