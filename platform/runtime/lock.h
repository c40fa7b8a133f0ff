// The lock of boot-services code: holding it means running at its task priority level.
#pragma once

#include "platform/runtime/guard.h"

namespace qyx {

// Images share locks, so the layout is fixed.
struct Lock {
  enum class State : uint32_t { Released = 1, Acquired = 2 };

  EFI_TPL tpl = TPL_NOTIFY;
  EFI_TPL ownerTpl = TPL_APPLICATION;
  State state = State::Released;
};
static_assert(sizeof(Lock) == 24);

// What a hold does when it finds the lock taken.
enum class Nesting : uint8_t {
  // Taking it twice is our own mistake.
  Refused,
  // For code that the holder itself calls back into: the inner hold only raises the TPL, and
  // neither lets go of the lock nor drops the TPL before the outer hold ends.
  Allowed,
};

class [[nodiscard]] HeldLock : Pinned {
 public:
  explicit HeldLock(Lock& lock, Nesting nesting = Nesting::Refused)
      : lock_(lock),
        previous_(BootServices().RaiseTPL(lock.tpl)),
        owner_(lock.state == Lock::State::Released) {
    VERIFY(owner_ || nesting == Nesting::Allowed);
    if (owner_) {
      lock.ownerTpl = previous_;
      lock.state = Lock::State::Acquired;
    }
  }

  ~HeldLock() {
    if (!owner_) {
      BootServices().RestoreTPL(previous_);
      return;
    }
    lock_.state = Lock::State::Released;
    BootServices().RestoreTPL(lock_.ownerTpl);
  }

 private:
  Lock& lock_;
  EFI_TPL previous_;
  bool owner_;
};

}  // namespace qyx
