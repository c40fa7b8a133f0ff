// Typing passwords. The dialogs only collect the texts: the browser compares and stores them.
#pragma once

#include "displayengine/setup/dialogs/setup_dialog.h"

namespace qyx::canvas {

// One field for each input of the request, up to three, with the body lines as their labels.
class PasswordDialog final : public SetupDialog {
 public:
  PasswordDialog(DialogRequestCopy&& request, DisplayEngine& mainWindow);

 private:
  void Fill() override;
  void OnControlUsed(Control& sender) override;

  // The names of the edits that show.
  std::span<const StringView> Edits() const;
};

// A single field without buttons, for when there is no form. Only Enter ends it.
class PasswordConfirmDialog final : public SetupDialog {
 public:
  PasswordConfirmDialog(DialogRequestCopy&& request, DisplayEngine& mainWindow);

 private:
  void Fill() override;
  void OnEscape() override {}
  void OnControlUsed(Control& sender) override;
};

}  // namespace qyx::canvas
