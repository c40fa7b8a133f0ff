// What the user did in one display of a form, and carrying it out.
#pragma once

#include "formbrowser/model/received_value.h"
#include "formbrowser/model/selection.h"
#include "include/form_browser_extension.h"

namespace qyx::browser {

// The browser's own action bits, beside those that other drivers can ask for.
struct UserAction : BrowserAction {
  static constexpr uint32_t Goto = 0x20;
  static constexpr uint32_t Redisplay = 0x10000;
  static constexpr uint32_t LeaveForm = 0x20000;
};

// Either a statement, with its new value if it has one, or an action.
struct UserInput {
  StatementRecord* statement = nullptr;
  ReceivedValue value;
  uint32_t action = 0;  // UserAction bits
  EFI_DEFAULT_ID defaultId = 0;
};

// Leaves the statement in the selection, for the callbacks and checks that follow.
EFI_STATUS ProcessUserInput(Selection& selection, const UserInput& input);

// Makes it the statement that is highlighted when the form is shown again.
void RememberHighlight(Selection& selection, const StatementRecord& statement);

// SubmitForm, telling the user if it fails.
EFI_STATUS SubmitOrReport(FormSetRecord* formSet, FormRecord* form, BrowserScope scope);
// Only the setup utility asks before it loads defaults.
bool ConfirmLoadDefaults();
// ExtractDefault, and the changed flags that follow from it.
EFI_STATUS LoadDefaults(FormSetRecord* formSet, FormRecord* form, BrowserScope scope,
                        EFI_DEFAULT_ID defaultId);

}  // namespace qyx::browser
