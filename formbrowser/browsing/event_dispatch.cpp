#include "formbrowser/browsing/event_dispatch.h"

#include "formbrowser/browser.h"
#include "formbrowser/browsing/display_loop.h"
#include "formbrowser/browsing/hot_key_actions.h"
#include "formbrowser/browsing/navigation.h"
#include "formbrowser/browsing/page_hot_keys.h"
#include "formbrowser/dialogs/messages.h"
#include "formbrowser/dialogs/question_popup.h"
#include "formbrowser/events/event_pump.h"
#include "formbrowser/model/hii_packages.h"
#include "formbrowser/model/lookup.h"
#include "formbrowser/pages/form_history.h"
#include "formbrowser/values/clock.h"
#include "formbrowser/values/new_value.h"
#include "formbrowser/values/registry.h"
#include "include/browser_hooks.h"
#include "include/form_set_classes.h"
#include "platform/runtime/protocol.h"

namespace qyx::browser {
namespace {

using Outcome = std::optional<UserInput>;
constexpr std::nullopt_t KeepDisplaying = std::nullopt;

StatementRecord* CurrentSelectableStatement(const Selection& selection) {
  StatementRecord* statement = CurrentStatement(selection);
  return statement != nullptr && statement->display.selectable ? statement : nullptr;
}

bool ActsWithoutValue(const StatementRecord& statement) {
  return statement.operand == EFI_IFR_ACTION_OP || statement.operand == EFI_IFR_RESET_BUTTON_OP ||
         statement.operand == EFI_IFR_REF_OP;
}

Outcome OpenQuestion(const Selection& selection) {
  StatementRecord* statement = CurrentSelectableStatement(selection);
  if (statement == nullptr)
    return KeepDisplaying;
  if (ActsWithoutValue(*statement))
    return UserInput{.statement = statement};
  (void)ShowQuestionPopup(*statement);
  return KeepDisplaying;
}

Outcome ChangeValue(const Selection& selection, QueuedEvent& event) {
  StatementRecord* question = CurrentSelectableStatement(selection);
  const EFI_QUESTION_ID namedId = event.As<ChangeValueEvent>().questionId;
  ReceivedValue value = event.TakeValue();
  if (question == nullptr || (namedId != 0 && namedId != question->questionId) ||
      Failed(CheckNewValue(*question, value)))
    return KeepDisplaying;
  return UserInput{.statement = question, .value = std::move(value)};
}

StatementRecord* FindNamedStatement(const FormRecord& form, const QuestionEvent& event) {
  if (event.pageId != form.page.pageId)
    return nullptr;
  const std::span shownIds{form.page.statementIds, form.page.statementCount};
  for (const auto& statement : form.statements) {
    const bool named = event.questionId != 0 ? statement->questionId == event.questionId
                                             : statement->opCode == event.opCode;
    if (named && std::ranges::find(shownIds, statement->statementId) != shownIds.end())
      return statement.get();
  }
  return nullptr;
}

void SelectQuestion(Selection& selection, const QuestionEvent& event) {
  StatementRecord* statement = FindNamedStatement(*selection.form, event);
  if (statement == nullptr)
    return;
  Browser().service.currentStatement = &statement->display;
  selection.questionId = statement->questionId;
  RememberHighlight(selection, *statement);
  if (UpdatePageHotKeys(*selection.form, statement))
    SendRefreshFormEvent();
  (void)Browser().engines.BroadcastToEngines(event.header);
}

Outcome SelectPage(Selection& selection, uint32_t pageId) {
  BrowserPrivateData& browser = Browser();
  const uint16_t index = HandleIndexOfPage(pageId);
  const EFI_FORM_ID formId = FormIdOfPage(pageId);
  if (index >= browser.run.handles.size())
    return KeepDisplaying;
  EFI_HII_HANDLE handle = browser.run.handles[index];
  // A page whose driver has withdrawn its forms cannot be shown, and trying would end the browse
  // with every edit of the other pages lost. Shown again, the form puts the menu right.
  if (!HiiHandleExists(handle))
    return UserInput{.action = UserAction::Redisplay};

  // After a goto the form set on display may belong to none of the pages.
  const bool samePage = index == browser.run.currentHandleIndex && handle == selection.hiiHandle;
  const FormSetRecord* formSet = samePage ? selection.formSet : FindFormSetByHandle(handle);
  if (formId != 0 && formSet != nullptr && IdToForm(*formSet, formId) == nullptr)
    return KeepDisplaying;

  if (samePage) {
    if (formId == selection.formId)
      return KeepDisplaying;
    selection.formId = formId;
  } else {
    browser.run.currentHandleIndex = index;
    selection.GoTo({.hiiHandle = handle, .formId = formId}, 0);
    selection.action = SelectionAction::LoadFormSet;
    selection.currentMenu = nullptr;
    ClearFormHistory();
  }
  return UserInput{.action = UserAction::Redisplay};
}

Outcome LoadStandardDefaults() {
  if (!ConfirmLoadDefaults())
    return KeepDisplaying;
  ReportSettingChange();
  return UserInput{.action = UserAction::Default, .defaultId = EFI_HII_DEFAULT_CLASS_STANDARD};
}

struct SaveExitPlan {
  uint32_t action = UserAction::Redisplay;
  bool confirm = true;
};

// The question is left out only when every provider that answers can do without it: one that asks
// for it, say before a save that resets, gets it whatever the others say.
SaveExitPlan QuerySaveExitProviders() {
  SaveExitPlan plan;
  bool answered = false;
  bool wanted = false;
  for (EFI_HANDLE handle : LocateHandles<SaveExitProviderProtocol>().ValueOr({})) {
    auto* provider = FindProtocol<SaveExitProviderProtocol>(handle);
    uint32_t action = 0;
    BOOLEAN confirm = true;
    if (provider == nullptr || Failed(provider->Query(provider, &action, &confirm)))
      continue;
    plan.action |= action;
    answered = true;
    wanted = wanted || confirm != 0;
  }
  plan.confirm = !answered || wanted;
  return plan;
}

Outcome SaveAndExit(Selection& selection) {
  if (!IsExitGuarded())
    return UserInput{.action = UserAction::Submit};
  SaveExitPlan plan = QuerySaveExitProviders();
  if (plan.confirm) {
    if (Failed(ShowBrowserMessage(BrowserMessage::SaveAndExit)))
      return KeepDisplaying;
    plan.action |= UserAction::Submit | UserAction::Reset;
  }
  if ((plan.action & UserAction::Reset) != 0)
    selection.action = SelectionAction::Exit;
  return UserInput{.action = plan.action};
}

Outcome ExitOnEvent(Selection& selection, const DisplayEvent& event) {
  (void)Browser().engines.BroadcastToEngines(event);
  selection.action = SelectionAction::Exit;
  return UserInput{.action = UserAction::Redisplay};
}

Outcome DiscardAndExit(const Selection& selection) {
  if (selection.formSetGuid == FrontPageFormSetGuid)
    return KeepDisplaying;
  return UserInput{.action = UserAction::LeaveForm};
}

// The events that never end a display.
void Serve(Selection& selection, const QueuedEvent& event) {
  switch (event.Header().type) {
    case DISPLAY_EVENT_SELECT_QUESTION:
      SelectQuestion(selection, event.As<QuestionEvent>());
      break;
    case DISPLAY_EVENT_SAVE:
      (void)ShowBrowserMessage(BrowserMessage::Save);
      break;
    case DISPLAY_EVENT_DISCARD:
      (void)ShowBrowserMessage(BrowserMessage::Discard);
      break;
    case DISPLAY_EVENT_SHOW_HELP:
      (void)ShowBrowserMessage(BrowserMessage::GeneralHelp);
      break;
    case DISPLAY_EVENT_SHOW_FORM:
    case DISPLAY_EVENT_REFRESH_FORM:
    case DISPLAY_EVENT_REFRESH_QUESTION:
    case DISPLAY_EVENT_OPEN_DIALOG:
    case DISPLAY_EVENT_CLOSE_DIALOG:
    case DISPLAY_EVENT_RELAY_6:
    case DISPLAY_EVENT_RELAY_8:
    case DISPLAY_EVENT_RELAY_A:
    case DISPLAY_EVENT_RELAY_B:
    case DISPLAY_EVENT_RELAY_1003:
      (void)Browser().engines.BroadcastToEngines(event.Header());
      break;
    default:
      DeliverInputEvent(event);
      break;
  }
}

}  // namespace

std::optional<UserInput> DispatchEngineEvent(Selection& selection, QueuedEvent& event) {
  switch (event.Header().type) {
    case DISPLAY_EVENT_OPEN_QUESTION:
      return OpenQuestion(selection);
    case DISPLAY_EVENT_CHANGE_VALUE:
      return ChangeValue(selection, event);
    case DISPLAY_EVENT_SELECT_PAGE:
      return SelectPage(selection, event.As<SelectPageEvent>().pageId);
    case DISPLAY_EVENT_LOAD_DEFAULT:
      return LoadStandardDefaults();
    case DISPLAY_EVENT_EXIT:
      return ExitOnEvent(selection, event.Header());
    case DISPLAY_EVENT_SAVE_EXIT:
      return SaveAndExit(selection);
    case DISPLAY_EVENT_DISCARD_EXIT:
      return DiscardAndExit(selection);
    case DISPLAY_EVENT_HOT_KEY:
      return RunHotKeyAction(selection, event.As<HotKeyEvent>(), event.TakeValue());
    default:
      Serve(selection, event);
      return KeepDisplaying;
  }
}

StatementRecord* CurrentStatement(const Selection& selection) {
  for (const auto& statement : selection.form->statements) {
    if (&statement->display == Browser().service.currentStatement)
      return statement.get();
  }
  return nullptr;
}

}  // namespace qyx::browser
