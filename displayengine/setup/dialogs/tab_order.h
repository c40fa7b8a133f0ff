// Where the Tab key leads in a dialog.
#pragma once

#include "displayengine/toolkit/controls/control.h"

namespace qyx::canvas {

// The tab stop with the next higher "taborder", or else with the lowest. Null when all have the
// same order as `current`.
Control* NextByTabOrder(Control& dialog, const Control& current);

// The tab stop that follows `current` in the markup, or else the first. When there is none, that
// is `current`, unless it is the dialog itself: then null.
Control* NextTabStop(Control& dialog, Control& current);

}  // namespace qyx::canvas
