// What the browse loop keeps from one SendForm to the next.
#pragma once

#include "formbrowser/browsing/browser_extension.h"
#include "platform/runtime/vector.h"

namespace qyx::browser {

struct BrowsingState {
  Vector<HotKeyRecord> registeredHotKeys;
  EFI_HANDLE stringPackageNotify = nullptr;
  uint8_t lastClockSecond = 0;
  bool hiddenPagesUnlocked = false;
};

BrowsingState& Browsing();

}  // namespace qyx::browser
