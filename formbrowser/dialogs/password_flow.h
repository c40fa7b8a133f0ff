// Changing the password of a password question.
#pragma once

#include "formbrowser/model/form_set.h"
#include "formbrowser/model/received_value.h"

namespace qyx::browser {

// Asks for the current password, if there is one, and for the new one twice. Gives the new one,
// which is empty to clear it. The user has been told of every failure that is theirs.
Result<ReceivedValue> PasswordFlow(StatementRecord& question);

// Hands a new password to the question's driver, and shows its answer.
void SubmitPasswordToDriver(StatementRecord& question, StringView password);

}  // namespace qyx::browser
