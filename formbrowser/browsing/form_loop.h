// Shows the forms of one form set, one after another.
#pragma once

#include "formbrowser/model/selection.h"

namespace qyx::browser {

// The selection is the current one, and its form set is loaded. Ends when its action is no longer
// SelectionAction::ShowForm.
EFI_STATUS RunFormLoop(Selection& selection);

}  // namespace qyx::browser
