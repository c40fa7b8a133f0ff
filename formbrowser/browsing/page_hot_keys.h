// The hot keys of the page on display, which the layout package gives by statement, form and class.
#pragma once

#include "formbrowser/model/form_set.h"

namespace qyx::browser {

// Gives the form's page the hot keys that hold while `highlight` (which may be null) is
// highlighted. Whether they differ from those before.
bool UpdatePageHotKeys(FormRecord& form, const StatementRecord* highlight);

}  // namespace qyx::browser
