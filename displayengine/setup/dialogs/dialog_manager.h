// The one modal dialog: opening and closing it, and the input that needs care while it is open.
#pragma once

#include "displayengine/setup/dialogs/setup_dialog.h"
#include "platform/uefi/console.h"

namespace qyx::canvas {

class DialogManager {
 public:
  bool IsOpen() const { return dialog_ != nullptr; }
  Window* DialogWindow() const { return dialog_->GetWindow(); }

  // EFI_ALREADY_STARTED while a dialog is open. A request that cannot be shown is cancelled at
  // once.
  EFI_STATUS Open(const DialogRequest& request, DisplayEngine& mainWindow);
  // A halt message stays on the screen for good.
  void Close(DisplayEngine& mainWindow);
  // The last display is gone, and the dialog with it.
  void Abandon();

  void OnKey(const EFI_KEY_DATA& key) const;
  // Whether this is a press beside a dialog that it cancels.
  bool IsClickOutsideDialog(const EFI_ABSOLUTE_POINTER_STATE& state) const;
  // Moves the focus for the Tab key. True when that has used up the message.
  bool DialogKeyFilter(const MessageRecord& record) const;

 private:
  void SetPasswordEntry(bool open);
  void DestroyDialog();

  SetupDialog* dialog_ = nullptr;
  bool isHaltMessage_ = false;
  bool closesOnClickOutside_ = false;
};

}  // namespace qyx::canvas
