// Finds the hot key that a key stroke stands for.
#pragma once

#include "include/hot_key.h"
#include "platform/runtime/result.h"

namespace qyx::canvas {

// A copy of the first row that matches; the rows end with one that has no key. EFI_NOT_FOUND when
// none does, EFI_INVALID_PARAMETER for null.
Result<HotKeyEntry> MatchHotkey(const EFI_KEY_DATA& key, const HotKeyEntry* rows);

}  // namespace qyx::canvas
