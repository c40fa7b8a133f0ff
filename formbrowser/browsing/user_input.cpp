#include "formbrowser/browsing/user_input.h"

#include "formbrowser/browser.h"
#include "formbrowser/browsing/callbacks.h"
#include "formbrowser/browsing/navigation.h"
#include "formbrowser/dialogs/messages.h"
#include "formbrowser/dialogs/password_flow.h"
#include "formbrowser/pages/form_history.h"
#include "formbrowser/values/changes.h"
#include "formbrowser/values/config_calls.h"
#include "formbrowser/values/defaults.h"
#include "formbrowser/values/new_value.h"
#include "formbrowser/values/question_driver.h"
#include "formbrowser/values/question_value.h"
#include "formbrowser/values/setup_utility.h"
#include "formbrowser/values/submit.h"

namespace qyx::browser {
namespace {

void Exit(Selection& selection, BrowserScope scope) {
  (void)DiscardForm(selection.formSet, selection.form, scope);
  if (scope != BrowserScope::System) {
    FindNextMenu(selection, scope);
    return;
  }
  if (BrowserExitHandler handler = Browser().exitHandler)
    handler();
  selection.action = SelectionAction::Exit;
}

void ProcessActionRequest(Selection& selection, uint32_t action, EFI_DEFAULT_ID defaultId) {
  const BrowserScope scope = Browser().scope;
  if ((action & UserAction::LeaveForm) != 0) {
    LeaveForm(selection);
    return;
  }
  if ((action & UserAction::Discard) != 0)
    (void)DiscardForm(selection.formSet, selection.form, scope);
  if ((action & UserAction::Default) != 0)
    (void)LoadDefaults(selection.formSet, selection.form, scope, defaultId);
  if ((action & UserAction::Submit) != 0 &&
      Failed(SubmitOrReport(selection.formSet, selection.form, scope))) {
    // Leaving now would lose the changes that the user wanted saved.
    selection.action = SelectionAction::ShowForm;
    return;
  }
  if ((action & UserAction::Reset) != 0)
    Browser().run.resetRequired = true;
  if ((action & UserAction::Exit) != 0)
    Exit(selection, scope);
}

bool IsConfigString(StringView text) {
  size_t position = 0;
  for (const StringView element : {u"GUID=", u"&NAME=", u"&PATH="})
    position = text.find(element, position);
  return position != StringView::npos;
}

EFI_STATUS ProcessQuestionConfig(const StatementRecord& action) {
  if (action.questionConfig == 0)
    return EFI_SUCCESS;
  const String configuration =
      TRY(GetToken(action.questionConfig, action.form->formSet->hiiHandle));
  return IsConfigString(configuration) ? CallRouteConfig(configuration) : EFI_SUCCESS;
}

// A password never waits in an edit copy: it goes to its owner at once.
EFI_STATUS ProcessPassword(StatementRecord& question, const ReceivedValue& value) {
  if (question.HasCallback()) {
    SubmitPasswordToDriver(question, value.Text().value_or(u""));
    return EFI_SUCCESS;
  }
  TRY(AssignNewValue(question, value));
  FormRecord& form = *question.form;
  if (Failed(SetQuestionValue(*form.formSet, form, question, ValueSource::Driver)))
    ShowValidationMessage(BrowserStatus::SubmitFailed);
  return EFI_SUCCESS;
}

EFI_STATUS ProcessStatement(Selection& selection, StatementRecord& statement,
                            const ReceivedValue& value) {
  switch (statement.operand) {
    case EFI_IFR_ACTION_OP:
      if (Failed(ProcessQuestionConfig(statement)))
        ShowValidationMessage(BrowserStatus::SubmitFailed);
      return EFI_SUCCESS;
    case EFI_IFR_RESET_BUTTON_OP:
      (void)LoadDefaults(selection.formSet, nullptr, BrowserScope::FormSet, statement.defaultId);
      return EFI_SUCCESS;
    case EFI_IFR_REF_OP:
      // With a callback the driver has the last word on the target, so the goto waits for it.
      if (!CallsBack(statement))
        ProcessGotoOpCode(selection, statement.hiiValue.value.ref);
      return EFI_SUCCESS;
    case EFI_IFR_PASSWORD_OP:
      return ProcessPassword(statement, value);
    default:
      return AssignNewValue(statement, value);
  }
}

}  // namespace

EFI_STATUS ProcessUserInput(Selection& selection, const UserInput& input) {
  if (input.action != UserAction::Goto)
    selection.questionId = 0;
  selection.statement = input.statement;
  if (input.statement != nullptr)
    return ProcessStatement(selection, *input.statement, input.value);
  ProcessActionRequest(selection, input.action, input.defaultId);
  return EFI_SUCCESS;
}

void RememberHighlight(Selection& selection, const StatementRecord& statement) {
  if (selection.currentMenu != nullptr)
    selection.currentMenu->questionId = statement.questionId;
  Browser().run.rememberedStatementId = statement.questionId == 0 ? statement.statementId : 0;
}

EFI_STATUS SubmitOrReport(FormSetRecord* formSet, FormRecord* form, BrowserScope scope) {
  const EFI_STATUS status = SubmitForm(formSet, form, scope);
  if (Failed(status))
    ShowValidationMessage(BrowserStatus::SubmitFailed);
  return status;
}

bool ConfirmLoadDefaults() {
  return FindSetupUtilityFormSet() == nullptr ||
         Succeeded(ShowBrowserMessage(BrowserMessage::LoadDefault));
}

EFI_STATUS LoadDefaults(FormSetRecord* formSet, FormRecord* form, BrowserScope scope,
                        EFI_DEFAULT_ID defaultId) {
  TRY(ExtractDefault(formSet, form, scope, {.defaultId = defaultId}));
  UpdateValueChangedFlags(formSet, form, scope);
  return EFI_SUCCESS;
}

}  // namespace qyx::browser
