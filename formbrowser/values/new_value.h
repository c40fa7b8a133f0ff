// Checks a value that comes from outside the browser, and gives it to its question.
#pragma once

#include "formbrowser/model/form_set.h"
#include "formbrowser/model/received_value.h"

namespace qyx::browser {

// Among the options that were not suppressed at their last evaluation.
const QuestionOption* FindOptionByValue(const StatementRecord& question, const HiiValue& value);

// EFI_INVALID_PARAMETER for a value of the wrong kind, EFI_ABORTED for one that is out of range,
// too long or no option.
EFI_STATUS CheckNewValue(const StatementRecord& question, const ReceivedValue& value);

// Writes no storage, and leaves the question its own type and buffer.
EFI_STATUS AssignNewValue(StatementRecord& question, const ReceivedValue& value);

// If the question's checks pass, its value goes to the edit copy. That of a password stays where it
// is.
EFI_STATUS CommitQuestion(StatementRecord& question);

}  // namespace qyx::browser
