// The dialogs that show a text, and whose answer is one of their buttons.
#pragma once

#include "displayengine/setup/dialogs/setup_dialog.h"

namespace qyx::canvas {

class ButtonDialog : public SetupDialog {
 protected:
  using SetupDialog::SetupDialog;

  // The body lines, as the part "DialogText".
  void ShowBody() const;
  // Puts a button from the markup into "DialogButtonList" for each of the request's, and focuses
  // the one with the request's value.
  void AddButtons(Template markup, StringView furtherAttributes = {});

  void OnControlUsed(Control& sender) override;
};

// A message or a question in the middle of the screen. Without buttons, any key closes it.
class PopUpDialog final : public ButtonDialog {
 public:
  PopUpDialog(DialogRequestCopy&& request, DisplayEngine& mainWindow);

 private:
  void Fill() override;
  void OnEscape() override;
  void OnKeyDown(uint32_t virtualKey) override;

  bool IsQuestion() const { return (Request().flags & DialogFlag::Question) != 0; }
  void SelectDialogImage() const;
  void ShowKeyPrompt() const;
  void FitPopUpDialog();
};

class HelpDialog final : public ButtonDialog {
 public:
  HelpDialog(DialogRequestCopy&& request, DisplayEngine& mainWindow);

 private:
  void Fill() override;
  void OnControlUsed(Control& sender) override;
};

// A question that covers the page. Only a button ends it.
class ConfirmPageDialog final : public ButtonDialog {
 public:
  ConfirmPageDialog(DialogRequestCopy&& request, DisplayEngine& mainWindow);

 private:
  void Fill() override;
  void OnEscape() override {}

  size_t MaxButtonCells() const;
};

}  // namespace qyx::canvas
