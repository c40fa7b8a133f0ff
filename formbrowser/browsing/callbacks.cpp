#include "formbrowser/browsing/callbacks.h"

#include "formbrowser/browser.h"
#include "formbrowser/browsing/navigation.h"
#include "formbrowser/browsing/user_input.h"
#include "formbrowser/expressions/evaluator.h"
#include "formbrowser/values/question_driver.h"
#include "formbrowser/values/question_value.h"
#include "formbrowser/values/setup_utility.h"
#include "formbrowser/values/submit.h"
#include "formbrowser/values/validation.h"

namespace qyx::browser {
namespace {

// What the drivers have asked for in one pass over a form.
struct FollowUp {
  void Add(EFI_BROWSER_ACTION_REQUEST request);

  BrowserScope scope;
  bool submit = false;
  bool discard = false;
  bool leave = false;
};

void FollowUp::Add(EFI_BROWSER_ACTION_REQUEST request) {
  switch (request) {
    case EFI_BROWSER_ACTION_REQUEST_RESET:
      Browser().run.resetRequired = true;
      discard = leave = true;
      break;
    case EFI_BROWSER_ACTION_REQUEST_SUBMIT:
      submit = leave = true;
      break;
    case EFI_BROWSER_ACTION_REQUEST_EXIT:
      discard = leave = true;
      break;
    case EFI_BROWSER_ACTION_REQUEST_FORM_SUBMIT_EXIT:
      leave = true;
      [[fallthrough]];
    case EFI_BROWSER_ACTION_REQUEST_FORM_APPLY:
      submit = true;
      scope = BrowserScope::Form;
      break;
    case EFI_BROWSER_ACTION_REQUEST_FORM_DISCARD_EXIT:
      leave = true;
      [[fallthrough]];
    case EFI_BROWSER_ACTION_REQUEST_FORM_DISCARD:
      discard = true;
      scope = BrowserScope::Form;
      break;
    default:
      break;
  }
}

// The edit copy gets the question's value if `status` allows it. Otherwise the question gets that
// of the edit copy back.
EFI_STATUS KeepOrRevert(FormSetRecord& formSet, FormRecord& form, StatementRecord& question,
                        EFI_STATUS status) {
  if (Succeeded(status))
    (void)SetQuestionValue(formSet, form, question, ValueSource::EditCopy);
  else
    (void)GetQuestionValue(formSet, form, question, ValueSource::EditCopy);
  return status;
}

EFI_STATUS CallChanging(FormSetRecord& formSet, FormRecord& form, StatementRecord& question) {
  const SavedValue entered = TRY(SavedValue::Of(question));
  EFI_STATUS status = CallQuestionDriver(formSet, form, question, EFI_BROWSER_ACTION_CHANGING);
  // The driver has no opinion, whatever it did to the value.
  if (status == EFI_UNSUPPORTED) {
    entered.Restore(question);
    status = EFI_SUCCESS;
  }
  if (Succeeded(status))
    status = ValidateQuestionChange(formSet, form, question);
  return KeepOrRevert(formSet, form, question, status);
}

EFI_STATUS CallBack(FormSetRecord& formSet, FormRecord& form, StatementRecord& question,
                    EFI_BROWSER_ACTION action, FollowUp& followUp) {
  if (action == EFI_BROWSER_ACTION_CHANGING)
    return CallChanging(formSet, form, question);

  EFI_BROWSER_ACTION_REQUEST request = EFI_BROWSER_ACTION_REQUEST_NONE;
  const EFI_STATUS status = CallQuestionDriver(formSet, form, question, action, &request);
  if (action == EFI_BROWSER_ACTION_RETRIEVE)
    (void)KeepOrRevert(formSet, form, question, status);
  if (action == EFI_BROWSER_ACTION_CHANGED && Succeeded(status))
    followUp.Add(request);
  return status == EFI_UNSUPPORTED ? EFI_SUCCESS : status;
}

void CarryOut(const FollowUp& followUp, Selection& selection, FormSetRecord& formSet,
              FormRecord& form, SaveOrDiscard saveOrDiscard) {
  if (saveOrDiscard == SaveOrDiscard::Allow) {
    // Leaving after a failed submit would lose the changes.
    if (followUp.submit && Failed(SubmitOrReport(&formSet, &form, followUp.scope)))
      return;
    if (followUp.discard)
      (void)DiscardForm(&formSet, &form, followUp.scope);
  }
  if (followUp.leave)
    FindNextMenu(selection, followUp.scope);
}

}  // namespace

EFI_STATUS ProcessCallBackFunction(Selection& selection, FormSetRecord& formSet, FormRecord& form,
                                   StatementRecord* question, EFI_BROWSER_ACTION action,
                                   SaveOrDiscard saveOrDiscard) {
  FollowUp followUp{.scope = FindSetupUtilityFormSet() != nullptr ? Browser().scope
                                                                  : BrowserScope::FormSet};
  // A driver can have any form set unloaded but the one on display.
  const FormSetWatch alive{&formSet};
  EFI_STATUS status = EFI_SUCCESS;
  for (size_t index = 0; alive && index < form.statements.size(); ++index) {
    StatementRecord& statement = *form.statements[index];
    if ((question == nullptr || question == &statement) && CallsBack(statement) &&
        EvaluateExpressionList(statement.conditions, formSet, &form) != Visibility::Disabled)
      status = CallBack(formSet, form, statement, action, followUp);
  }
  if (alive)
    CarryOut(followUp, selection, formSet, form, saveOrDiscard);
  return status;
}

}  // namespace qyx::browser
