// Putting the options of the current statement in order, by dragging or with F5, F6, + and -.
#pragma once

#include "displayengine/setup/dialogs/setup_dialog.h"
#include "displayengine/toolkit/layouts/list_view.h"

namespace qyx::canvas {

class OrderedListDialog final : public SetupDialog {
 public:
  OrderedListDialog(DialogRequestCopy&& request, DisplayEngine& mainWindow);

 private:
  void Fill() override;
  void OnControlUsed(Control& sender) override;
  void OnHotKey(uint32_t virtualKey) override;

  EFI_STATUS FillOrderedList();
  EFI_STATUS CommitOrderedList() const;

  // An item's user data is the value of its option. Null without memory.
  ListView* list_ = nullptr;
  uint8_t sizeCode_ = 0;
};

}  // namespace qyx::canvas
