// Where the display loop and the dialog loop get their events.
#pragma once

#include "formbrowser/events/event_queue.h"

namespace qyx::browser {

// One turn, which never waits: a queued event, else an input, else nothing. Timers that are due
// come with a later turn.
std::optional<QueuedEvent> WaitNextDisplayEvent();

// Hands a key, a pointer movement or a timer to its engine. False for any other event.
bool DeliverInputEvent(const QueuedEvent& event);

}  // namespace qyx::browser
