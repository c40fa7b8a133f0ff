// What the layout package changes in a form set: forms and statements that are switched off, and
// further conditions.
#pragma once

#include "formbrowser/model/form_set.h"

namespace qyx::browser {

// For a form set that has just been parsed and has got its imports.
EFI_STATUS LayoutOverride(FormSetRecord& formSet);

// Gives the statement a disable-if that always holds. The statement need not be in `form` yet.
EFI_STATUS DisableStatement(FormRecord& form, StatementRecord& statement);

}  // namespace qyx::browser
