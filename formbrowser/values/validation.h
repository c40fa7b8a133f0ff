// The checks that a question's value has to pass.
#pragma once

#include "formbrowser/model/form_set.h"

namespace qyx::browser {

// Runs the question's checks of one type. The first that is true decides: no-submit gives
// EFI_NOT_READY, inconsistent shows its message and gives EFI_NOT_READY, a warning only shows it.
EFI_STATUS ValidateQuestion(FormSetRecord& formSet, FormRecord& form, StatementRecord& question,
                            ExpressionType type);
// Inconsistency, then warnings.
EFI_STATUS ValidateQuestionChange(FormSetRecord& formSet, FormRecord& form,
                                  StatementRecord& question);
// Over one form, or over all if it is null.
EFI_STATUS NoSubmitCheck(FormSetRecord& formSet, FormRecord* form);

// Asks the question's driver, or compares with the stored password if the question has no callback.
// EFI_NOT_READY: wrong. No password at all resets the driver's state machine.
EFI_STATUS CheckPassword(FormSetRecord& formSet, FormRecord& form, StatementRecord& question,
                         std::optional<StringView> password);

}  // namespace qyx::browser
