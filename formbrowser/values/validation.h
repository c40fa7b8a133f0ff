// The checks that a question's value has to pass.
#pragma once

#include "formbrowser/model/form_set.h"

namespace qyx::browser {

enum class BrowserStatus : uint32_t {
  SubmitFailed = 0x80000001,
  NoSubmitIf = 0x80000002,
  FormNotFound = 0x80000003,
  FormSuppressed = 0x80000004,
  ProtocolNotFound = 0x80000005,
  InconsistentIf = 0x80000006,
  WarningIf = 0x80000007,
};

// Shows the string `error` of `handle`, or the browser's own text for the status if that id is 0. A
// check that fails is reported at once, from the middle of the checks; the dialogs, which lie
// above, define this.
void ShowValidationMessage(BrowserStatus status, EFI_HII_HANDLE handle = nullptr,
                           EFI_STRING_ID error = 0);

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
