// Guards that undo a change on every way out of a scope.
#pragma once

#include <type_traits>
#include <utility>

#include "platform/runtime/image.h"

namespace qyx {

// Base of classes whose address other code holds.
class Pinned {
 public:
  Pinned() = default;
  Pinned(const Pinned&) = delete;
  Pinned& operator=(const Pinned&) = delete;
};

// ScopeExit powerOff{[&] { SetPower(Power::Off); }};
template <typename Action>
class [[nodiscard]] ScopeExit : Pinned {
 public:
  explicit ScopeExit(Action action) : action_(std::move(action)) {}
  ~ScopeExit() {
    if (armed_)
      action_();
  }

  void Dismiss() { armed_ = false; }

 private:
  Action action_;
  bool armed_ = true;
};

// Gives a variable another value for the length of a scope.
template <typename T>
class [[nodiscard]] ScopedValue : Pinned {
 public:
  ScopedValue(T& variable, std::type_identity_t<T> value)
      : variable_(variable), saved_(std::exchange(variable, std::move(value))) {}
  ~ScopedValue() { variable_ = std::move(saved_); }

 private:
  T& variable_;
  T saved_;
};

class [[nodiscard]] RaisedTpl : Pinned {
 public:
  explicit RaisedTpl(EFI_TPL tpl) : previous_(BootServices().RaiseTPL(tpl)) {}
  ~RaisedTpl() { BootServices().RestoreTPL(previous_); }

 private:
  EFI_TPL previous_;
};

inline EFI_TPL CurrentTpl() {
  const EFI_TPL tpl = BootServices().RaiseTPL(TPL_HIGH_LEVEL);
  BootServices().RestoreTPL(tpl);
  return tpl;
}

}  // namespace qyx
