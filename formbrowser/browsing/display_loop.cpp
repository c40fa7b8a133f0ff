#include "formbrowser/browsing/display_loop.h"

#include "formbrowser/browser.h"
#include "formbrowser/browsing/event_dispatch.h"
#include "formbrowser/browsing/form_checks.h"
#include "formbrowser/browsing/form_loop.h"
#include "formbrowser/browsing/page_hot_keys.h"
#include "formbrowser/browsing/page_list.h"
#include "formbrowser/browsing/refresh.h"
#include "formbrowser/events/event_pump.h"
#include "formbrowser/events/event_state.h"
#include "formbrowser/expressions/evaluator.h"
#include "formbrowser/model/lookup.h"
#include "formbrowser/pages/display_records.h"
#include "formbrowser/pages/form_history.h"
#include "formbrowser/waypoints.h"

namespace qyx::browser {
namespace {

// Tells the waypoints when the display loop runs out of work, and when it has some again.
class IdleWatch : Pinned {
 public:
  ~IdleWatch() { SetIdle(false); }

  void SetIdle(bool idle) {
    const WaypointSwitches& switches = Browser().settings.waypoints;
    if (std::exchange(idle_, idle) != idle && (idle ? switches.idle : switches.idleEnd))
      Trigger(idle ? BrowserIdleWaypoint : BrowserIdleEndWaypoint);
  }

 private:
  bool idle_ = false;
};

EFI_STATUS EnterHistory(Selection& selection) {
  selection.currentMenu = FindFormHistory(selection);
  if (selection.currentMenu == nullptr)
    selection.currentMenu = TRY(AddFormHistory(selection, selection.questionId));
  if (selection.questionId == 0)
    selection.questionId = selection.currentMenu->questionId;
  return EFI_SUCCESS;
}

bool IsWantedHighlight(const Selection& selection, const StatementRecord& statement) {
  const uint32_t remembered = Browser().run.rememberedStatementId;
  return (selection.questionId != 0 && statement.questionId == selection.questionId) ||
         (remembered != 0 && statement.statementId == remembered);
}

// The first that can be selected, else the first.
StatementRecord* DefaultHighlight(const FormRecord& form) {
  StatementRecord* first = nullptr;
  for (const uint32_t id : std::span{form.page.statementIds, form.page.statementCount}) {
    StatementRecord* statement = GetStatementByIndex(form, id);
    if (statement != nullptr && statement->display.selectable)
      return statement;
    if (first == nullptr)
      first = statement;
  }
  return first;
}

EFI_STATUS BuildStatementDisplay(Selection& selection, FormRefresh& refresh) {
  BrowserServiceProtocol& service = Browser().service;
  FormRecord& form = *selection.form;
  service.currentPage = nullptr;
  service.currentStatement = nullptr;
  Browser().run.retiredFormSet.reset();

  StatementRecord* highlight = nullptr;
  for (const auto& statement : form.statements) {
    if (statement->placeholder || LastVisibility(statement->conditions) >= Visibility::Suppressed)
      continue;
    if (IsWantedHighlight(selection, *statement))
      highlight = statement.get();
    refresh.Watch(*statement);
  }
  refresh.Start();

  TRY(RebuildAllPages());
  if (highlight == nullptr)
    highlight = DefaultHighlight(form);
  service.currentPage = &form.page;
  service.currentStatement = highlight != nullptr ? &highlight->display : nullptr;
  UpdatePageHotKeys(form, highlight);
  return EFI_SUCCESS;
}

void SendShowFormEvents() {
  (void)Browser().engines.BroadcastToEngines(MakeEvent(DISPLAY_EVENT_SHOW_FORM));
  SendRefreshFormEvent();
}

void AnnounceForm(const Selection& selection) {
  RefreshPageList(selection);
  const bool newDisplay = Browser().engines.TakeNewDisplay();
  if (std::exchange(Browser().run.firstDisplay, false) || newDisplay)
    SendShowFormEvents();
  else
    SendRefreshFormEvent();
}

UserInput RunDisplayLoop(Selection& selection, FormRefresh& refresh) {
  BrowserPrivateData& browser = Browser();
  IdleWatch idleWatch;
  while (true) {
    // What is queued goes first: it may be the value that the user has just confirmed in a dialog.
    if (BrowserEvents().queue.IsEmpty()) {
      refresh.RunPending();
      if (browser.run.reloadWanted || browser.run.redisplayWanted)
        break;
    }
    auto event = WaitNextDisplayEvent();
    if (browser.engines.TakeNewDisplay())
      SendShowFormEvents();
    idleWatch.SetIdle(!event);
    if (!event)
      continue;
    if (auto input = DispatchEngineEvent(selection, *event)) {
      refresh.RunPending();
      return *std::move(input);
    }
  }
  if (const StatementRecord* current = CurrentStatement(selection);
      current != nullptr && current->questionId == 0)
    browser.run.rememberedStatementId = current->statementId;
  return {.action = UserAction::Redisplay};
}

}  // namespace

EFI_STATUS DisplayForm(Selection& selection) {
  // After a boot attempt that the platform did not follow with UiReentryProtocol, the form would
  // wait for ever for a user who can neither see nor reach it.
  TRY(Browser().engines.AttachDisplayEngines(Browser().settings.splitter));
  TRY(EnterHistory(selection));
  TRY(EvaluateFormExpressions(*selection.formSet, *selection.form));

  FormRefresh refresh{selection};
  const ScopeExit freeTimers{[] { BrowserEvents().timers.Clear(); }};
  TRY(BuildStatementDisplay(selection, refresh));
  Browser().run.redisplayWanted = false;
  AnnounceForm(selection);

  auto input = CheckFormOptions(*selection.form);
  if (!input) {
    CheckVarOffsets(*selection.form);
    input = RunDisplayLoop(selection, refresh);
    if (input->statement != nullptr)
      RememberHighlight(selection, *input->statement);
  }
  // Events that were sent during one display never reach the next.
  BrowserEvents().queue.DrainDisplayEvents();
  return ProcessUserInput(selection, *input);
}

void SendRefreshFormEvent() {
  (void)Browser().engines.BroadcastToEngines(
      MakeEvent<RefreshFormEvent>(DISPLAY_EVENT_REFRESH_FORM).header);
}

}  // namespace qyx::browser
