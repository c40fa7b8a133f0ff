// Typing a number or a string.
#pragma once

#include "displayengine/setup/dialogs/setup_dialog.h"

namespace qyx::canvas {

// One edit, and the buttons "Ok" and "Cancel". Enter in the edit leads to "Ok".
class EntryDialog : public SetupDialog {
 protected:
  using SetupDialog::SetupDialog;

  virtual EFI_STATUS Commit() = 0;
  void FocusEdit(StringView name) const;

 private:
  void OnControlUsed(Control& sender) final;
};

class NumericDialog final : public EntryDialog {
 public:
  NumericDialog(DialogRequestCopy&& request, DisplayEngine& mainWindow);

 private:
  void Fill() override;
  void OnEscape() override;
  EFI_STATUS Commit() override;

  void ApplyRange(const EditedQuestion& question) const;
  void AddButtons();
};

class StringDialog final : public EntryDialog {
 public:
  StringDialog(DialogRequestCopy&& request, DisplayEngine& mainWindow);

 private:
  void Fill() override;
  EFI_STATUS Commit() override;

  EFI_STATUS FitEditToLength(size_t length) const;
};

}  // namespace qyx::canvas
