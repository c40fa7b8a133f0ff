// Calls back for the questions of a form, and does what the driver asks for in return.
#pragma once

#include "formbrowser/model/selection.h"

namespace qyx::browser {

// Whether a submit or discard that the driver requests is carried out.
enum class SaveOrDiscard : uint8_t { Allow, Skip };

// For `question`, or for every question of the form if it is null.
EFI_STATUS ProcessCallBackFunction(Selection& selection, FormSetRecord& formSet, FormRecord& form,
                                   StatementRecord* question, EFI_BROWSER_ACTION action,
                                   SaveOrDiscard saveOrDiscard = SaveOrDiscard::Allow);

}  // namespace qyx::browser
