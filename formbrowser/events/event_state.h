// The display events that wait to be handled, and the engines' timers. They outlive a SendForm.
#pragma once

#include "formbrowser/events/timers.h"

namespace qyx::browser {

struct EventState {
  EventQueue queue;
  TimerList timers;
};

EventState& BrowserEvents();

}  // namespace qyx::browser
