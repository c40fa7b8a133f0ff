// One display of a form: from building its records to what the user did.
#pragma once

#include "formbrowser/model/selection.h"

namespace qyx::browser {

// Shows the selection's form until something happens that it has to be built again for, and
// processes that input.
EFI_STATUS DisplayForm(Selection& selection);

// Tells the engines that the records of the current page have changed.
void SendRefreshFormEvent();

}  // namespace qyx::browser
