// The toolkit's own window messages.
#pragma once

#include "include/window_manager.h"

namespace qyx::msg {

// wParam: a canvas::Layer. lParam: const Rect*, what is dirty, in paint coordinates.
inline constexpr MessageId PaintLayer = 0x500;
inline constexpr MessageId Click = 0x501;
// Follows Create once the window has its control.
inline constexpr MessageId Initialize = 0x503;

// Notifications, which go to the paint manager's notify window. For all but the first, wParam is
// the control that sends them (canvas::SenderOf).
inline constexpr MessageId DialogCreated = 0x504;
inline constexpr MessageId ValueAccepted = 0x505;
inline constexpr MessageId Clicked = 0x506;
inline constexpr MessageId EditLeft = 0x507;
inline constexpr MessageId EditEntered = 0x508;

}  // namespace qyx::msg
