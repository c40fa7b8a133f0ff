// The one guard of the pointer's state. Members, hooks, notifies and timers hold it while they
// touch what another of them may touch.
#pragma once

#include "platform/runtime/lock.h"

namespace qyx::pointer {

// Takes the protocol's lock, which the display engine takes too, and so runs at TPL_NOTIFY, where
// no poll or timer of ours can come between. A path that the holder itself calls back into finds
// the lock taken and leaves it to the outer hold: the keyboard sets the Caps Lock of its own
// device, both directly and through the console splitter.
class [[nodiscard]] StateGuard : public HeldLock {
 public:
  explicit StateGuard(Lock& lock) : HeldLock(lock, Nesting::Allowed) {}
};

}  // namespace qyx::pointer
