// The messages by which the main window and its panels follow the form browser.
#pragma once

#include "include/window_manager.h"

namespace qyx::msg {

// The page has changed, or anything on it.
inline constexpr MessageId RefreshPanels = 0x8002;
// The browser has another current statement.
inline constexpr MessageId QuestionSelected = 0x8007;
// lParam: the DisplayEvent that names the question.
inline constexpr MessageId StatementChanged = 0x8008;

}  // namespace qyx::msg
