// The timer and the events that refresh the form on display.
#pragma once

#include "formbrowser/model/selection.h"
#include "platform/runtime/event.h"

namespace qyx::browser {

// Lives for one display. The notifications only take note: drivers are called from the display
// loop, when no dialog is open and no event of the user is waiting.
class FormRefresh : Pinned {
 public:
  explicit FormRefresh(Selection& selection) : selection_(selection) {}

  // For each statement that is shown, then Start. What cannot be set up is not refreshed.
  void Watch(StatementRecord& statement);
  void Start();

  // Refreshes what is due, and asks for the display to end if there was any.
  void RunPending();

 private:
  struct RefreshEvent {
    Event event;
    StatementRecord* statement = nullptr;  // Null for the form as a whole.
    bool signaled = false;
  };

  EFI_STATUS CreateRefreshEvent(const EFI_GUID& group, StatementRecord* statement);
  bool IsIntervalOver();
  void RefreshQuestion(StatementRecord& question);

  Selection& selection_;
  Vector<Owned<RefreshEvent>> events_;

  Event timer_;
  bool timerSignaled_ = false;
  uint8_t shortestInterval_ = 0;  // In seconds.
  bool hasClock_ = false;
};

}  // namespace qyx::browser
