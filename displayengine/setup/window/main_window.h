// The window that fills the screen. It holds the six panels, and passes the browser's news to them.
#pragma once

#include "displayengine/setup/window/screen_kind.h"
#include "displayengine/toolkit/layouts/frame.h"

namespace qyx::canvas {

class DisplayEngine : public Frame {
 public:
  static const ClassRecord Class;

  LResult WindowProc(MessageId message, WParam wParam, LParam lParam) override;

  // Loads and places the markup for the current page, unless that is the one it has.
  void LoadScreen();

  // Escape becomes this window's only hot key.
  void RegisterEscHotKey();

  // On the screen. EFI_NOT_FOUND when the markup has no control of that name.
  Result<Rect> GetPanelRectByName(StringView name);
  // Where dialogs without a place of their own open.
  Rect GetDialogArea();
  // The selected row of the page, or null.
  Control* SelectedPageItem();

 protected:
  void OnInitialize() override;
  void OnFocusGained() override;

 private:
  void CenterMenu();
  void RefreshPanels();
  void SendToPanels(MessageId message);
  void PlaceContextBackground();
  void HandleItemClick(Control& item);

  std::optional<ScreenKind> kind_;
  // Whether the page had the focus more recently than the menu.
  bool focusWasOnPage_ = false;
};

// The classes of the main window and of all that it holds, for RegisterClasses.
std::span<const ClassRecord* const> SetupClasses();

// Takes the hot keys from all windows, and gives Escape to this one.
void GiveEscapeTo(Window* window);

}  // namespace qyx::canvas
