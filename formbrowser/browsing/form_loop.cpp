#include "formbrowser/browsing/form_loop.h"

#include "formbrowser/browser.h"
#include "formbrowser/browsing/callbacks.h"
#include "formbrowser/browsing/display_loop.h"
#include "formbrowser/browsing/navigation.h"
#include "formbrowser/dialogs/messages.h"
#include "formbrowser/expressions/evaluator.h"
#include "formbrowser/model/lookup.h"
#include "formbrowser/pages/form_history.h"
#include "formbrowser/values/changes.h"
#include "formbrowser/values/new_value.h"
#include "formbrowser/values/question_driver.h"
#include "formbrowser/values/question_value.h"
#include "platform/runtime/protocol.h"

namespace qyx::browser {
namespace {

class FormLoop {
 public:
  explicit FormLoop(Selection& selection) : selection_(selection), formSet_(*selection.formSet) {}

  EFI_STATUS Run();

 private:
  EFI_STATUS Turn();
  bool MustReload();
  EFI_STATUS SelectForm();
  EFI_STATUS GoBackTo(const FormHistoryEntry& origin);
  EFI_STATUS OpenForm();
  EFI_STATUS RetrieveValues();
  void FinishStatement(StatementRecord& statement);
  EFI_STATUS CallBackForChange(StatementRecord& question);
  void ExitIfRequired();
  EFI_STATUS CloseForm();
  EFI_STATUS CallBack(EFI_BROWSER_ACTION action, StatementRecord* question = nullptr);

  Selection& selection_;
  FormSetRecord& formSet_;
  RunState& run_ = Browser().run;
};

EFI_STATUS FormLoop::Run() {
  selection_.action = SelectionAction::ShowForm;
  run_.rememberedStatementId = 0;
  run_.firstDisplay = true;
  run_.formSetChanged = run_.reloadWanted = false;

  EFI_STATUS status = EFI_SUCCESS;
  while (Succeeded(status) && selection_.action == SelectionAction::ShowForm)
    status = Turn();
  if (Failed(status) || selection_.action == SelectionAction::Exit)
    run_.openedForm = {};
  return status;
}

EFI_STATUS FormLoop::Turn() {
  if (MustReload())
    return EFI_SUCCESS;
  TRY(SelectForm());
  if (selection_.action != SelectionAction::ShowForm)
    return EFI_SUCCESS;
  TRY(OpenForm());
  if (MustReload())
    return EFI_SUCCESS;
  TRY(RetrieveValues());
  if (MustReload())
    return EFI_SUCCESS;

  TRY(DisplayForm(selection_));
  if (selection_.statement != nullptr)
    FinishStatement(*selection_.statement);
  ExitIfRequired();
  return CloseForm();
}

// Any callback may have replaced the forms.
bool FormLoop::MustReload() {
  if (!run_.formSetChanged && !run_.reloadWanted)
    return false;
  selection_.action = SelectionAction::LoadFormSet;
  return true;
}

EFI_STATUS FormLoop::SelectForm() {
  FormHistoryEntry* origin = std::exchange(selection_.origin, nullptr);
  FormRecord* form = TargetForm(formSet_, selection_.formId);
  if (form == nullptr) {
    if (origin == nullptr)
      return EFI_NOT_FOUND;
    ShowValidationMessage(BrowserStatus::FormNotFound);
    return GoBackTo(*origin);
  }
  selection_.form = form;
  selection_.formId = form->formId;
  if (form->suppressExpressions.empty())
    return EFI_SUCCESS;

  TRY(LoadFormSetValues(formSet_));
  if (EvaluateExpressionList(form->suppressExpressions, formSet_, form) != Visibility::Suppressed)
    return EFI_SUCCESS;
  ShowValidationMessage(BrowserStatus::FormSuppressed);
  return origin != nullptr ? GoBackTo(*origin) : EFI_NOT_FOUND;
}

EFI_STATUS FormLoop::GoBackTo(const FormHistoryEntry& origin) {
  // The origin's form-close callbacks have run, so its form-open ones run again.
  run_.openedForm = {};
  selection_.GoTo(origin.Address(), origin.questionId);
  if (selection_.hiiHandle == formSet_.hiiHandle && selection_.formSetGuid == formSet_.guid)
    return SelectForm();
  selection_.action = SelectionAction::LoadFormSet;
  return EFI_SUCCESS;
}

EFI_STATUS FormLoop::OpenForm() {
  if (selection_.Address() == run_.openedForm)
    return EFI_SUCCESS;
  run_.openedForm = selection_.Address();
  run_.retrieved = false;
  run_.reportedMismatches.Clear();
  TRY(CallBack(EFI_BROWSER_ACTION_FORM_OPEN));
  NotifyFormSetDriver(formSet_, EFI_BROWSER_ACTION_FORM_OPEN);
  return EFI_SUCCESS;
}

EFI_STATUS FormLoop::RetrieveValues() {
  TRY(LoadFormSetValues(formSet_));
  return std::exchange(run_.retrieved, true) ? EFI_SUCCESS : CallBack(EFI_BROWSER_ACTION_RETRIEVE);
}

void FormLoop::FinishStatement(StatementRecord& statement) {
  const EFI_STATUS status = CallsBack(statement) && !statement.IsPassword()
                                ? CallBackForChange(statement)
                                : CommitQuestion(statement);
  // No submit will ever tell that a question without storage has changed.
  if (status == EFI_SUCCESS && statement.storage == nullptr &&
      (statement.questionFlags & EFI_IFR_FLAG_RESET_REQUIRED) != 0)
    Browser().run.resetRequired = true;
}

EFI_STATUS FormLoop::CallBackForChange(StatementRecord& question) {
  const EFI_STATUS status = CallBack(EFI_BROWSER_ACTION_CHANGING, &question);
  UpdateValueChangedFlag(question);
  TRY(status);
  if (question.operand == EFI_IFR_REF_OP)
    ProcessGotoOpCode(selection_, question.hiiValue.value.ref);
  else
    (void)CallBack(EFI_BROWSER_ACTION_CHANGED, &question);
  return EFI_SUCCESS;
}

void FormLoop::ExitIfRequired() {
  if (!std::exchange(Browser().run.exitRequired, false))
    return;
  if (Browser().scope == BrowserScope::System)
    selection_.action = SelectionAction::Exit;
  else
    FindNextMenu(selection_, Browser().scope);
}

EFI_STATUS FormLoop::CloseForm() {
  // A driver that has removed its forms may have been unloaded too.
  if (run_.formSetChanged && formSet_.driverHandle != nullptr)
    formSet_.configAccess = FindProtocol<EFI_HII_CONFIG_ACCESS_PROTOCOL>(formSet_.driverHandle);

  NotifyFormSetDriver(formSet_, EFI_BROWSER_ACTION_FORM_CLOSE);
  if (selection_.action != SelectionAction::Exit && selection_.Address() == run_.openedForm)
    return EFI_SUCCESS;
  return CallBack(EFI_BROWSER_ACTION_FORM_CLOSE);
}

EFI_STATUS FormLoop::CallBack(EFI_BROWSER_ACTION action, StatementRecord* question) {
  return ProcessCallBackFunction(selection_, formSet_, *selection_.form, question, action);
}

}  // namespace

EFI_STATUS RunFormLoop(Selection& selection) { return FormLoop{selection}.Run(); }

}  // namespace qyx::browser
