// A stored call that never allocates.
#pragma once

#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

namespace qyx {

template <typename Function>
class Callback;

// Holds a copy of a function pointer, or of a lambda with up to three words of plain captures.
template <typename Return, typename... Arguments>
class Callback<Return(Arguments...)> {
 public:
  Callback() = default;

  template <typename Callable>
    requires(std::is_invocable_r_v<Return, const Callable&, Arguments...> &&
             !std::is_same_v<Callable, Callback>)
  Callback(Callable callable) {
    static_assert(sizeof callable <= sizeof storage_ && std::is_trivially_copyable_v<Callable>);
    new (storage_) Callable(callable);
    call_ = [](const void* stored, Arguments... arguments) -> Return {
      // The call may destroy this Callback, so it runs on a copy.
      const Callable copy = *static_cast<const Callable*>(stored);
      return copy(std::forward<Arguments>(arguments)...);
    };
  }

  explicit operator bool() const { return call_ != nullptr; }

  Return operator()(Arguments... arguments) const {
    return call_(storage_, std::forward<Arguments>(arguments)...);
  }

 private:
  alignas(void*) std::byte storage_[3 * sizeof(void*)] = {};
  Return (*call_)(const void*, Arguments...) = nullptr;
};

}  // namespace qyx
