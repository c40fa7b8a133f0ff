#include "formbrowser/browsing/hot_key_actions.h"

#include "formbrowser/browser.h"
#include "formbrowser/browsing/event_dispatch.h"
#include "formbrowser/browsing/navigation.h"
#include "formbrowser/dialogs/dialog_kind.h"
#include "formbrowser/dialogs/messages.h"
#include "formbrowser/dialogs/password_flow.h"
#include "formbrowser/model/lookup.h"
#include "formbrowser/model/storage_copies.h"
#include "formbrowser/pages/display_records.h"
#include "formbrowser/pages/form_history.h"
#include "formbrowser/values/changes.h"
#include "formbrowser/values/config_calls.h"
#include "formbrowser/values/defaults.h"
#include "formbrowser/values/new_value.h"
#include "formbrowser/values/question_value.h"
#include "formbrowser/values/submit.h"

namespace qyx::browser {
namespace {

// A form set, one of its forms, or one question of that form.
struct Target {
  FormSetRecord* formSet;
  FormRecord* form;
  StatementRecord* question;
  BrowserScope scope;  // Counts when there is no question.
};

bool NamesFormSet(const HotKeyEvent& event) { return event.formSetGuid != EFI_GUID{}; }

Result<Target> FindHotKeyTarget(const Selection& selection, const HotKeyEvent& event) {
  if (!NamesFormSet(event))
    return Target{selection.formSet, selection.form, nullptr, Browser().scope};
  FormSetRecord* formSet = FindLoadedFormSet(event.formSetGuid);
  if (formSet == nullptr)
    return EFI_NOT_FOUND;
  FormRecord* form = event.formId != 0 ? IdToForm(*formSet, event.formId) : nullptr;
  if (event.formId != 0 && form == nullptr)
    return EFI_NOT_FOUND;
  if (event.questionId == 0)
    return Target{formSet, form, nullptr, form ? BrowserScope::Form : BrowserScope::FormSet};
  StatementRecord* question = form != nullptr ? IdToQuestion2(*form, event.questionId)
                                              : FindQuestion(*formSet, nullptr, event.questionId);
  if (question == nullptr)
    return EFI_NOT_FOUND;
  return Target{formSet, question->form, question, BrowserScope::Form};
}

EFI_STATUS WriteEditCopy(const Target& target) {
  TRY(SetQuestionValue(*target.formSet, *target.form, *target.question, ValueSource::EditCopy));
  UpdateValueChangedFlag(*target.question);
  return EFI_SUCCESS;
}

EFI_STATUS DiscardTarget(const Target& target) {
  if (target.question == nullptr)
    return DiscardForm(target.formSet, target.form, target.scope);
  if (!target.question->valueChanged)
    return EFI_SUCCESS;
  TRY(GetQuestionValue(*target.formSet, *target.form, *target.question, ValueSource::StorageCopy));
  return WriteEditCopy(target);
}

EFI_STATUS LoadDefault(const Target& target, const HotKeyEvent& event) {
  if (!NamesFormSet(event) && !ConfirmLoadDefaults())
    return EFI_NOT_READY;
  if (target.question == nullptr)
    return LoadDefaults(target.formSet, target.form, target.scope, event.defaultId);
  TRY(GetQuestionDefault(*target.formSet, *target.form, *target.question, event.defaultId));
  if (target.question->HasEditCopy())
    return WriteEditCopy(target);
  UpdateValueChangedFlag(*target.question);
  return EFI_SUCCESS;
}

EFI_STATUS SubmitOneQuestion(StatementRecord& question) {
  BrowserStorage& storage = *question.storage;
  const String request = TRY(QuestionRequest(question));
  TRY(CallRouteConfig(TRY(StorageToConfigResp(storage, request, ValueSource::EditCopy))));
  TRY(SynchronizeStorage(storage, request, SyncDirection::EditToStorage));
  MarkSubmitted(question);
  return EFI_SUCCESS;
}

EFI_STATUS SubmitTarget(const Target& target) {
  if (target.question == nullptr)
    return SubmitOrReport(target.formSet, target.form, target.scope);
  if (target.question->storage == nullptr || !target.question->storage->IsBlock())
    return EFI_UNSUPPORTED;
  const EFI_STATUS status = SubmitOneQuestion(*target.question);
  if (Failed(status))
    ShowValidationMessage(BrowserStatus::SubmitFailed);
  return status;
}

EFI_STATUS SetValue(const Target& target, const ReceivedValue& value) {
  if (target.question == nullptr)
    return EFI_SUCCESS;
  StatementRecord& question = *target.question;
  // The question need not be on display, so its conditions may never have been evaluated.
  if (!IsStatementSelectable(
          question, EvaluateExpressionList(question.conditions, *target.formSet, target.form)))
    return EFI_ABORTED;
  for (const auto& option : question.options)
    EvaluateExpressionList(option->suppressExpressions, *target.formSet, target.form);
  TRY(CheckNewValue(question, value));

  if (question.IsPassword() && question.HasCallback()) {
    SubmitPasswordToDriver(question, *value.Text());
    return EFI_SUCCESS;
  }
  TRY(AssignNewValue(question, value));
  if (question.IsPassword())
    TRY(SetQuestionValue(*target.formSet, *target.form, question, ValueSource::EditCopy));
  if (Failed(CommitQuestion(question)))
    return GetQuestionValue(*target.formSet, *target.form, question, ValueSource::EditCopy);
  return EFI_SUCCESS;
}

EFI_STATUS ChangeValues(const Target& target, const HotKeyEvent& event,
                        const ReceivedValue& value) {
  const CurrentFormSetScope current{target.formSet};
  switch (event.action) {
    case HotKeyAction::Discard:
      return DiscardTarget(target);
    case HotKeyAction::LoadDefault:
      return LoadDefault(target, event);
    case HotKeyAction::Submit:
      return SubmitTarget(target);
    case HotKeyAction::SetQuestionValue:
      return SetValue(target, value);
    default:
      return EFI_UNSUPPORTED;
  }
}

// The question need not exist: to a driver its id may be no more than the name of the key.
EFI_STATUS CallDriver(const Selection& selection, const HotKeyEvent& event,
                      const ReceivedValue& value) {
  FormSetRecord* formSet =
      NamesFormSet(event) ? FindLoadedFormSet(event.formSetGuid) : selection.formSet;
  ConfigAccessCall call{.action = HotKeyCallbackAction,
                        .questionId = event.questionId,
                        .type = value->type,
                        .formId = event.formId != 0 ? event.formId : selection.formId};
  if (const StatementRecord* current = CurrentStatement(selection);
      call.questionId == 0 && current != nullptr) {
    call.questionId = current->questionId;
    if (const ImportOrigin& origin = current->origin; origin.formSet) {
      formSet = origin.formSet.Get();
      call.questionId = origin.statement->questionId;
      call.formId = origin.form->formId;
    }
  }
  if (call.questionId == 0 || formSet == nullptr || formSet->configAccess == nullptr)
    return EFI_NOT_FOUND;

  EFI_IFR_TYPE_VALUE plain = value->value;
  call.value = value->type == EFI_IFR_TYPE_BUFFER ? value.Buffer() : MutableBytesOf(plain);
  call.formSetGuid = formSet->guid;
  const CurrentFormSetScope current{formSet};
  return CallConfigAccessCallback(*formSet->configAccess, call).Status();
}

std::optional<UserInput> RunCallback(const Selection& selection, const HotKeyEvent& event,
                                     const ReceivedValue& value) {
  if (Succeeded(CallDriver(selection, event, value)))
    Browser().run.redisplayWanted = true;
  if (event.questionId != ExitHotKeyQuestionId)
    return std::nullopt;
  const bool exit = IsFlagSet(HotKeyExitFlag);
  SetFlag(HotKeyExitFlag, false);
  return UserInput{.action = exit ? UserAction::Exit : UserAction::LeaveForm};
}

std::optional<UserInput> GoToHotKeyTarget(Selection& selection, const HotKeyEvent& event) {
  // A form set that is not loaded yet is looked for by the goto itself.
  if (const FormSetRecord* formSet = FindLoadedFormSet(event.formSetGuid);
      formSet != nullptr && event.formId != 0 && IdToForm(*formSet, event.formId) == nullptr)
    return std::nullopt;
  ProcessGotoOpCode(
      selection,
      {.QuestionId = event.questionId, .FormId = event.formId, .FormSetGuid = event.formSetGuid});
  if (selection.action == SelectionAction::ShowForm &&
      selection.currentMenu->Address() == selection.Address())
    selection.currentMenu->questionId = selection.questionId;
  return UserInput{.action = UserAction::Goto};
}

}  // namespace

std::optional<UserInput> RunHotKeyAction(Selection& selection, const HotKeyEvent& event,
                                         const ReceivedValue& value) {
  if (event.action == HotKeyAction::Callback)
    return RunCallback(selection, event, value);
  if (event.action == HotKeyAction::GotoForm)
    return GoToHotKeyTarget(selection, event);
  const auto target = FindHotKeyTarget(selection, event);
  if (!target || Failed(ChangeValues(*target, event, value)))
    return std::nullopt;
  return UserInput{.action = UserAction::Redisplay};
}

}  // namespace qyx::browser
