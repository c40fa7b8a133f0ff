// Calls the driver that owns a question, which for an imported one is the driver of its source.
#pragma once

#include "formbrowser/model/form_set.h"

namespace qyx::browser {

// Calls back with the question's value, and takes over the value that a successful call leaves. A
// text is in the driver's HII package only for the length of the call. EFI_UNSUPPORTED when there
// is no driver to call.
EFI_STATUS CallQuestionDriver(FormSetRecord& formSet, FormRecord& form, StatementRecord& question,
                              EFI_BROWSER_ACTION action,
                              EFI_BROWSER_ACTION_REQUEST* actionRequest = nullptr);

// Calls back with a password (or string id 0) in place of the question's value.
EFI_STATUS CallPasswordDriver(FormSetRecord& formSet, FormRecord& form, StatementRecord& question,
                              std::optional<StringView> password);

// Whether the question asks for callbacks, and there is a driver to take them.
bool CallsBack(const StatementRecord& question);

// EFI_UNSUPPORTED for a question without a callback.
EFI_STATUS ProcessRetrieveForQuestion(FormSetRecord& formSet, FormRecord& form,
                                      StatementRecord& question);

// Calls back for the form set as a whole, with question id 0 and past the waypoints.
void NotifyFormSetDriver(FormSetRecord& formSet, EFI_BROWSER_ACTION action);

}  // namespace qyx::browser
