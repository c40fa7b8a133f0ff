// The pointer events that wait to be read, in the ring of the protocol. The entry at the write
// index follows the pointer; a change of buttons commits it and starts the next.
#pragma once

#include <optional>

#include "include/setup_pointer.h"

namespace qyx::pointer {

// Records the cursor's position and the buttons of the last poll. In a full ring the last entry
// takes the change.
void RecordPointerEvent(SetupPointerProtocol& shared);

// Gives null when nothing has happened since the last one.
std::optional<PointerEvent> TakePointerEvent(SetupPointerProtocol& shared);

}  // namespace qyx::pointer
