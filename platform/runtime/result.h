// A value or the status that tells why there is none, and TRY to pass failures up.
#pragma once

#include <concepts>
#include <optional>
#include <type_traits>
#include <utility>

#include "platform/runtime/panic.h"
#include "platform/uefi/base.h"

namespace qyx {

template <typename T>
class [[nodiscard]] Result {
 public:
  constexpr Result(EFI_STATUS failure) : status_(failure) { VERIFY(Failed(failure)); }

  template <typename U = T>
    requires(std::convertible_to<U, T> && !std::same_as<std::remove_cvref_t<U>, Result>)
  constexpr Result(U&& value) : value_(std::in_place, std::forward<U>(value)) {}

  constexpr EFI_STATUS Status() const { return status_; }

  // Not for Result<bool>, where it would read as the value.
  constexpr explicit operator bool() const
    requires(!std::same_as<T, bool>)
  {
    return value_.has_value();
  }

  constexpr T& operator*() & { return *operator->(); }
  constexpr const T& operator*() const& { return *operator->(); }
  constexpr T operator*() && { return std::move(*operator->()); }

  constexpr T* operator->() {
    VERIFY(value_.has_value());
    return &*value_;
  }
  constexpr const T* operator->() const {
    VERIFY(value_.has_value());
    return &*value_;
  }

  constexpr T ValueOr(T fallback) const& { return value_ ? *value_ : fallback; }
  constexpr T ValueOr(T fallback) && { return value_ ? std::move(*value_) : std::move(fallback); }

 private:
  EFI_STATUS status_ = EFI_SUCCESS;
  std::optional<T> value_;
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
