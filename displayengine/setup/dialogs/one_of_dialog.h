// Choosing one option: a drop-down under the question's box, or without a form a centred menu.
#pragma once

#include "displayengine/setup/dialogs/setup_dialog.h"
#include "displayengine/toolkit/layouts/list_view.h"

namespace qyx::canvas {

class OneOfDialog final : public SetupDialog {
 public:
  OneOfDialog(DialogRequestCopy&& request, DisplayEngine& mainWindow);

 private:
  void Fill() override;
  void AddOptions(ListView& list);
  void ShowSelection(Control& item, uint32_t add, uint32_t remove) const;
  void OneOfChosen(const Control& item) const;
  void LimitHeight(ListView& list);
  void DropDown(ListView& list);
  void PlaceAsMenu(ListView& list);

  // The body line with the question's present value.
  std::optional<size_t> currentLine_;
};

}  // namespace qyx::canvas
