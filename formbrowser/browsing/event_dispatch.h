// What the browser does with an event while a form is on display.
#pragma once

#include <optional>

#include "formbrowser/browsing/user_input.h"
#include "formbrowser/events/event_queue.h"

namespace qyx::browser {

// Gives the user's input if the event ends the display. An event that names nothing, or carries a
// value that does not fit, is dropped.
std::optional<UserInput> DispatchEngineEvent(Selection& selection, QueuedEvent& event);

// The highlighted statement, or null.
StatementRecord* CurrentStatement(const Selection& selection);

}  // namespace qyx::browser
