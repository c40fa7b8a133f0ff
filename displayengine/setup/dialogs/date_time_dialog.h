// Setting a date or a time with three pickers.
#pragma once

#include "displayengine/setup/dialogs/setup_dialog.h"
#include "displayengine/toolkit/pickers/date_time_item.h"

namespace qyx::canvas {

class DateTimeDialog final : public SetupDialog {
 public:
  DateTimeDialog(DialogRequestCopy&& request, DisplayEngine& mainWindow);

 private:
  void Fill() override;
  void OnControlUsed(Control& sender) override;

  DateTimeItem* picker_ = nullptr;
};

}  // namespace qyx::canvas
