#include "formbrowser/browsing/navigation.h"

#include "formbrowser/browser.h"
#include "formbrowser/dialogs/messages.h"
#include "formbrowser/expressions/evaluator.h"
#include "formbrowser/model/hii_packages.h"
#include "formbrowser/model/hii_search.h"
#include "formbrowser/model/lookup.h"
#include "formbrowser/pages/form_history.h"
#include "formbrowser/values/changes.h"
#include "formbrowser/values/clock.h"
#include "formbrowser/values/registry.h"
#include "formbrowser/values/setup_utility.h"
#include "formbrowser/values/submit.h"

namespace qyx::browser {
namespace {

// Whether the user has agreed, and the changes are gone.
bool ProcessChangedData(Selection& selection, BrowserScope scope) {
  if (!ConfirmExit())
    return false;
  (void)DiscardForm(selection.formSet, selection.form, scope);
  return true;
}

FormHistoryEntry* ParentOf(const FormHistoryEntry* entry) {
  return entry != nullptr ? GetPreviousFormHistory(*entry) : nullptr;
}

// The entry with which the history last came into the form set of `entry`.
FormHistoryEntry* FirstEntryOfFormSet(FormHistoryEntry* entry) {
  while (ParentOf(entry) != nullptr && ParentOf(entry)->formSetGuid == entry->formSetGuid)
    entry = ParentOf(entry);
  return entry;
}

// At system scope changes outlive the form set that they were made in.
bool MayLeaveFormSet(Selection& selection) {
  return Browser().scope == BrowserScope::System || !IsFormSetModified(*selection.formSet) ||
         ProcessChangedData(selection, BrowserScope::FormSet);
}

// Before the selection leaves the form on display.
void KeepTheWayBack(Selection& selection) {
  selection.origin = IsAnyFormSetModified() ? selection.currentMenu : nullptr;
}

void FallbackToParentFormSet(Selection& selection) {
  selection.statement = nullptr;
  const FormHistoryEntry* first = FirstEntryOfFormSet(selection.currentMenu);
  if (const FormHistoryEntry* entry = ParentOf(first) != nullptr ? ParentOf(first) : first)
    selection.GoTo(entry->Address(), entry->questionId);
}

// Loading a form set that lacks the target form ends the browse, and every change that is still
// pending goes with it. Nobody has been asked about those at system scope, nor by a goto into the
// form set on display, so only then is the form looked for first. Whether the form is suppressed
// takes its values, which are read once the form set is loaded: the form loop goes back then.
bool WouldLoseChanges(EFI_HII_HANDLE handle, const EFI_HII_REF& target) {
  if (!IsAnyFormSetModified())
    return false;
  const auto parsed = ParseFormSet(handle, target.FormSetGuid);
  if (!parsed)
    return true;
  return TargetForm(**parsed, target.FormId) == nullptr;
}

// `handle` is that of the target if its device path has named one.
void GoToFormSet(Selection& selection, const EFI_HII_REF& target, EFI_HII_HANDLE handle,
                 bool leavesFormSet) {
  if (leavesFormSet && !MayLeaveFormSet(selection))
    return;
  if (handle == nullptr)
    handle = FormSetGuidToHiiHandle(target.FormSetGuid);
  if (handle == nullptr) {
    selection.action = SelectionAction::LoadFormSet;
    FallbackToParentFormSet(selection);
  } else if (WouldLoseChanges(handle, target)) {
    ShowValidationMessage(BrowserStatus::FormNotFound);
  } else {
    selection.action = SelectionAction::LoadFormSet;
    KeepTheWayBack(selection);
    selection.GoTo({handle, target.FormSetGuid, target.FormId}, target.QuestionId);
  }
}

void GoToDevice(Selection& selection, const EFI_HII_REF& target, const String& pathText) {
  const auto* converter = Browser().devicePathFromText;
  if (converter == nullptr) {
    ShowValidationMessage(BrowserStatus::ProtocolNotFound);
    return;
  }
  const Owned<EFI_DEVICE_PATH_PROTOCOL> path{
      converter->ConvertTextToDevicePath(pathText.CString())};
  EFI_HII_HANDLE handle = DevicePathToHiiHandle(path.get(), target.FormSetGuid);
  GoToFormSet(selection, target, handle, handle != selection.hiiHandle);
}

void GoToForm(Selection& selection, const EFI_HII_REF& target) {
  if (target.FormId == 0) {
    if (target.QuestionId != 0)
      selection.questionId = target.QuestionId;
    return;
  }
  FormSetRecord& formSet = *selection.formSet;
  FormRecord* form = IdToForm(formSet, target.FormId);
  if (form != selection.form && Browser().scope == BrowserScope::Form &&
      IsFormModified(*selection.form) && !ProcessChangedData(selection, BrowserScope::Form))
    return;
  if (form != nullptr &&
      EvaluateExpressionList(form->suppressExpressions, formSet, form) != Visibility::Visible) {
    ShowValidationMessage(BrowserStatus::FormSuppressed);
    return;
  }
  // Ending the browse would lose every edit of the other forms. The driver may just have added the
  // form, in which case the form set is about to be reloaded.
  if (form == nullptr && !Browser().run.formSetChanged) {
    ShowValidationMessage(BrowserStatus::FormNotFound);
    return;
  }
  selection.formId = target.FormId;
  selection.questionId = target.QuestionId;
}

}  // namespace

void FindNextMenu(Selection& selection, BrowserScope scope) {
  FormHistoryEntry* left = scope == BrowserScope::FormSet
                               ? FirstEntryOfFormSet(selection.currentMenu)
                               : selection.currentMenu;
  const FormHistoryEntry* parent = ParentOf(left);
  const bool leavesFormSet = parent == nullptr || parent->formSetGuid != left->formSetGuid;

  const bool losesChanges = Browser().scope == BrowserScope::Form
                                ? IsFormModified(*selection.form)
                                : Browser().scope == BrowserScope::FormSet && leavesFormSet &&
                                      IsFormSetModified(*selection.formSet);
  if (losesChanges &&
      !ProcessChangedData(selection, leavesFormSet ? BrowserScope::FormSet : BrowserScope::Form))
    return;

  if (parent == nullptr) {
    selection.action = SelectionAction::Exit;
    return;
  }
  // Two devices of one driver have the same form set on different handles.
  const bool sameFormSet = !leavesFormSet && parent->hiiHandle == selection.hiiHandle;
  selection.action = sameFormSet ? SelectionAction::ShowForm : SelectionAction::LoadFormSet;
  KeepTheWayBack(selection);
  selection.statement = nullptr;
  selection.GoTo(parent->Address(), parent->questionId);
  left->questionId = 0;
}

void LeaveForm(Selection& selection) {
  const BrowserScope scope = Browser().scope;
  const bool mustConfirm = ParentOf(selection.currentMenu) == nullptr &&
                           scope != BrowserScope::Form &&
                           (IsExitGuarded() || IsBrowserDataModified());
  if (!mustConfirm || ProcessChangedData(selection, scope))
    FindNextMenu(selection, BrowserScope::Form);
}

void ProcessGotoOpCode(Selection& selection, EFI_HII_REF target) {
  const String pathText = target.DevicePath != 0
                              ? GetToken(target.DevicePath, selection.hiiHandle).ValueOr({})
                              : String{};
  if (pathText.empty() && target.FormSetGuid == EFI_GUID{})
    GoToForm(selection, target);
  else if (selection.form->isModal)
    return;
  else if (!pathText.empty())
    GoToDevice(selection, target, pathText);
  else
    GoToFormSet(selection, target, nullptr, target.FormSetGuid != selection.formSetGuid);
}

bool ConfirmExit() {
  if (Failed(ShowBrowserMessage(BrowserMessage::DiscardAndExit)))
    return false;
  if (IsExitGuarded()) {
    if (Selection* selection = Browser().run.currentSelection)
      selection->action = SelectionAction::Exit;
    ReportSettingChange();
  }
  return true;
}

bool IsExitGuarded() {
  const Selection* selection = Browser().run.currentSelection;
  return FindSetupUtilityFormSet() != nullptr ||
         (selection != nullptr && selection->formSet->ConfirmsExit());
}

}  // namespace qyx::browser
