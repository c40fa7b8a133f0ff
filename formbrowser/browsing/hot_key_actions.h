// The actions of layout hot keys that a display engine leaves to the browser.
#pragma once

#include <optional>

#include "formbrowser/browsing/user_input.h"
#include "include/display_event.h"

namespace qyx::browser {

// `value` is that of the event. Gives the user's input if the action ends the display.
std::optional<UserInput> RunHotKeyAction(Selection& selection, const HotKeyEvent& event,
                                         const ReceivedValue& value);

}  // namespace qyx::browser
