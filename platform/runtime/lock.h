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

class [[nodiscard]] HeldLock : Pinned {
 public:
  explicit HeldLock(Lock& lock) : lock_(lock) {
    const EFI_TPL previous = BootServices().RaiseTPL(lock.tpl);
    VERIFY(lock.state == Lock::State::Released);
    lock.ownerTpl = previous;
    lock.state = Lock::State::Acquired;
  }

  ~HeldLock() {
    lock_.state = Lock::State::Released;
    BootServices().RestoreTPL(lock_.ownerTpl);
  }

 private:
  Lock& lock_;
};

}  // namespace qyx
