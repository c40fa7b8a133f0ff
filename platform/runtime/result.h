// A value or the status that tells why there is none, and TRY to pass failures up.
#pragma once

#include <concepts>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include "platform/runtime/panic.h"
#include "platform/uefi/base.h"

namespace qyx {

// The status alone tells whether there is a value. With a second flag, as in std::optional, every
// TRY would test both, which adds a tenth to the code.
template <typename T>
class [[nodiscard]] Result {
  static constexpr bool IsPlain = std::is_trivially_copyable_v<T>;

 public:
  constexpr Result(EFI_STATUS failure) : status_(failure) { VERIFY(Failed(failure)); }

  template <typename U = T>
    requires(std::convertible_to<U, T> && !std::same_as<std::remove_cvref_t<U>, Result>)
  constexpr Result(U&& value) : value_(std::forward<U>(value)) {}

  // A plain value makes a plain result.
  Result(const Result&)
    requires IsPlain
  = default;
  Result& operator=(const Result&)
    requires IsPlain
  = default;
  ~Result()
    requires IsPlain
  = default;

  constexpr Result(const Result& other)
    requires(!IsPlain && std::copy_constructible<T>)
  {
    Construct(other);
  }
  constexpr Result(Result&& other) noexcept
    requires(!IsPlain)
  {
    Construct(std::move(other));
  }
  constexpr Result& operator=(Result other) noexcept
    requires(!IsPlain)
  {
    Destroy();
    Construct(std::move(other));
    return *this;
  }
  constexpr ~Result() { Destroy(); }

  constexpr EFI_STATUS Status() const { return status_; }

  // Not for Result<bool>, where it would read as the value.
  constexpr explicit operator bool() const
    requires(!std::same_as<T, bool>)
  {
    return HasValue();
  }

  constexpr T& operator*() & { return *operator->(); }
  constexpr const T& operator*() const& { return *operator->(); }
  constexpr T operator*() && { return std::move(*operator->()); }

  constexpr T* operator->() {
    VERIFY(HasValue());
    return std::addressof(value_);
  }
  constexpr const T* operator->() const {
    VERIFY(HasValue());
    return std::addressof(value_);
  }

  constexpr T ValueOr(T fallback) const& { return HasValue() ? value_ : fallback; }
  constexpr T ValueOr(T fallback) && { return std::move(HasValue() ? value_ : fallback); }

 private:
  constexpr bool HasValue() const { return Succeeded(status_); }

  template <typename Other>
  constexpr void Construct(Other&& other) {
    status_ = other.status_;
    if (HasValue())
      std::construct_at(std::addressof(value_), std::forward<Other>(other).value_);
  }

  constexpr void Destroy() {
    if (HasValue())
      std::destroy_at(std::addressof(value_));
  }

  EFI_STATUS status_ = EFI_SUCCESS;
  union {
    T value_;
  };
};

constexpr EFI_STATUS StatusOf(EFI_STATUS status) { return status; }

template <typename T>
constexpr EFI_STATUS StatusOf(const Result<T>& result) {
  return result.Status();
}

using ::Failed;
using ::Succeeded;

template <typename T>
constexpr bool Failed(const Result<T>& result) {
  return Failed(result.Status());
}

template <typename T>
constexpr bool Succeeded(const Result<T>& result) {
  return Succeeded(result.Status());
}

namespace detail {

constexpr void TakeValue(EFI_STATUS) {}

template <typename T>
constexpr T TakeValue(Result<T>&& result) {
  return *std::move(result);
}

}  // namespace detail
}  // namespace qyx

// Returns a failure from the enclosing function; otherwise gives the value, if there is one.
#define TRY(...)                                   \
  ({                                               \
    auto qyxTried = (__VA_ARGS__);                 \
    if (::qyx::Failed(qyxTried))                   \
      return ::qyx::StatusOf(qyxTried);            \
    ::qyx::detail::TakeValue(std::move(qyxTried)); \
  })
