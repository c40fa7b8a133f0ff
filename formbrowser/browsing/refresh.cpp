#include "formbrowser/browsing/refresh.h"

#include "formbrowser/browser.h"
#include "formbrowser/browsing/browsing_state.h"
#include "formbrowser/browsing/callbacks.h"
#include "formbrowser/pages/display_records.h"
#include "formbrowser/values/question_value.h"

namespace qyx::browser {
namespace {

// How often a form with a clock looks whether the second has changed.
constexpr uint64_t ClockPollPeriod = TimerMilliseconds(100);

}  // namespace

void FormRefresh::Watch(StatementRecord& statement) {
  if (statement.refreshGuid != EFI_GUID{})
    (void)CreateRefreshEvent(statement.refreshGuid, &statement);
  if (statement.IsDateOrTime() && statement.storage == nullptr) {
    statement.refreshInterval = 1;
    hasClock_ = true;
  }
  if (statement.refreshInterval != 0 &&
      (shortestInterval_ == 0 || statement.refreshInterval < shortestInterval_))
    shortestInterval_ = statement.refreshInterval;
}

void FormRefresh::Start() {
  if (shortestInterval_ != 0 &&
      Succeeded(timer_.CreateTimer(TPL_CALLBACK, [this] { timerSignaled_ = true; }))) {
    (void)timer_.SetTimer(TimerPeriodic,
                          hasClock_ ? ClockPollPeriod : TimerSeconds(shortestInterval_));
  }
  if (selection_.form->refreshGuid != EFI_GUID{})
    (void)CreateRefreshEvent(selection_.form->refreshGuid, nullptr);
}

EFI_STATUS FormRefresh::CreateRefreshEvent(const EFI_GUID& group, StatementRecord* statement) {
  auto refresh = TRY(Make<RefreshEvent>());
  refresh->statement = statement;
  TRY(refresh->event.CreateInGroup(group, TPL_CALLBACK,
                                   [signaled = &refresh->signaled] { *signaled = true; }));
  return events_.Append(std::move(refresh));
}

void FormRefresh::RunPending() {
  for (const auto& refresh : events_) {
    if (!std::exchange(refresh->signaled, false))
      continue;
    if (refresh->statement != nullptr)
      RefreshQuestion(*refresh->statement);
    else
      Browser().run.reloadWanted = true;
  }
  if (!IsIntervalOver())
    return;
  for (const auto& statement : selection_.form->statements) {
    if (statement->refreshInterval != 0)
      RefreshQuestion(*statement);
  }
}

bool FormRefresh::IsIntervalOver() {
  if (!std::exchange(timerSignaled_, false))
    return false;
  if (!hasClock_)
    return true;
  EFI_TIME now{};
  (void)RuntimeServices().GetTime(&now, nullptr);
  return std::exchange(Browsing().lastClockSecond, now.Second) != now.Second;
}

void FormRefresh::RefreshQuestion(StatementRecord& question) {
  RunState& run = Browser().run;
  // The form's package is gone or replaced, and its driver may be gone with it.
  if (run.reloadWanted)
    return;
  FormSetRecord& formSet = *selection_.formSet;
  FormRecord& form = *selection_.form;
  (void)GetQuestionValue(formSet, form, question, ValueSource::Driver);
  (void)ProcessCallBackFunction(selection_, formSet, form, &question, EFI_BROWSER_ACTION_RETRIEVE);
  RefreshStatementRecord(formSet, form, question);
  run.redisplayWanted = true;
  run.reloadWanted |= run.formSetChanged;
}

}  // namespace qyx::browser
