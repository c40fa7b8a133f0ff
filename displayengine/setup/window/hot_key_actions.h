// What the engine does for a hot key of the page.
#pragma once

#include "include/hot_key.h"

namespace qyx::canvas {

// Enter and the arrows, when they are known to come without a modifier. They are never hot keys.
bool IsNavigationKey(const EFI_KEY_DATA& key);

// EFI_UNSUPPORTED for an action that does not exist.
EFI_STATUS DispatchHotkeyAction(const HotKeyEntry& entry);

}  // namespace qyx::canvas
