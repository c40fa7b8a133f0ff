// The one guard of the pointer's state. Members, hooks, notifies and timers hold it while they
// touch what another of them may touch.
#pragma once

#include "platform/runtime/lock.h"

namespace qyx::pointer {

// Takes the protocol's lock, which the display engine takes too, and so runs at TPL_NOTIFY, where
// no poll or timer of ours can come between. A path that the holder itself calls back into finds
// the lock taken and only raises the TPL: the keyboard sets the Caps Lock of its own device, both
// directly and through the console splitter.
class [[nodiscard]] StateGuard : Pinned {
 public:
  explicit StateGuard(Lock& lock)
      : lock_(lock),
        previous_(BootServices().RaiseTPL(lock.tpl)),
        owner_(lock.state == Lock::State::Released) {
    if (owner_) {
      lock.ownerTpl = previous_;
      lock.state = Lock::State::Acquired;
    }
  }

  ~StateGuard() {
    if (owner_)
      lock_.state = Lock::State::Released;
    BootServices().RestoreTPL(previous_);
  }

 private:
  Lock& lock_;
  EFI_TPL previous_;
  bool owner_;
};

}  // namespace qyx::pointer
