// Which dialog serves a request of the browser, and where it opens.
#pragma once

#include "displayengine/setup/dialogs/setup_dialog.h"

namespace qyx::canvas {

// The dialog is not filled yet. EFI_UNSUPPORTED for flags that ask for none.
Result<SetupDialog*> CreateDialogWindow(const DialogRequest& request, DisplayEngine& mainWindow);

// Whether a click beside the dialog cancels it. It never does when that would lose what was typed.
bool ClosesOnClickOutside(const DialogRequest& request);

}  // namespace qyx::canvas
