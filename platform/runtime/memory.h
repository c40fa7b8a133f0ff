// Pool memory and its owners. The pool is SMRAM in an SMM image, boot-services data otherwise.
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

#include "platform/runtime/result.h"

namespace qyx {

inline constexpr size_t PoolAlignment = 8;

// Null when the pool is exhausted.
[[nodiscard]] void* AllocatePool(size_t size);
[[nodiscard]] void* AllocateZeroPool(size_t size);
[[nodiscard]] void* AllocateCopyPool(const void* source, size_t size);

// Takes null, and also what another driver's protocol member allocated for its caller.
void FreePool(const void* block);

// Zeroes a secret in a way that the optimiser cannot drop.
void Wipe(void* secret, size_t size);

struct PoolDeleter {
  template <typename T>
  void operator()(T* object) const {
    const void* block = object;
    if constexpr (std::is_polymorphic_v<T>)
      block = dynamic_cast<const void*>(object);
    if constexpr (!std::is_void_v<T>)
      std::destroy_at(object);
    FreePool(block);
  }
};

template <typename T>
using Owned = std::unique_ptr<T, PoolDeleter>;

// Whether moving an object and destroying the source leaves the same bytes at the new place as
// copying them would. A vector moves such items to a larger block as bytes, in code that all item
// types share. Plain types are; so are our owners, which say so beside their classes, and records
// whose members all are and that declare no copy, move or destructor of their own, which the
// compiler tells. Such an item whose bytes are all zeros owns nothing, as for all of these.
template <typename T>
inline constexpr bool IsRelocatable =
    std::is_trivially_copyable_v<T> || __is_trivially_relocatable(T);

template <typename T>
inline constexpr bool IsRelocatable<Owned<T>> = true;

// Our `new`. Without arguments a plain record starts as zeros.
template <typename T, typename... Arguments>
Result<Owned<T>> Make(Arguments&&... arguments) {
  static_assert(alignof(T) <= PoolAlignment);
  void* block = AllocateZeroPool(sizeof(T));
  if (block == nullptr)
    return EFI_OUT_OF_RESOURCES;
  return Owned<T>{new (block) T(std::forward<Arguments>(arguments)...)};
}

}  // namespace qyx
