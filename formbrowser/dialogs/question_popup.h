// The dialogs in which the user edits a question.
#pragma once

#include "formbrowser/model/form_set.h"

namespace qyx::browser {

// The new value comes back to the display loop as an event. EFI_NOT_FOUND for a kind of statement
// that has no dialog.
EFI_STATUS ShowQuestionPopup(StatementRecord& question);

}  // namespace qyx::browser
