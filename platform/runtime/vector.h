// A growable array in the pool whose every allocation can fail.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <utility>

#include "platform/runtime/memory.h"

namespace qyx {
namespace detail {

// What a vector holds, whatever its items. Items that can be copied as bytes share the functions
// below, so that each type of them does not add its own copy to an image.
struct VectorFields {
  void* items = nullptr;
  size_t size = 0;
  size_t capacity = 0;
};

// Moves `count` items to uninitialised memory and destroys the sources. Null for items that can
// be moved as bytes.
using Relocation = void (*)(void* to, void* from, size_t count);

EFI_STATUS ReserveBytes(VectorFields& fields, size_t capacity, size_t itemSize,
                        Relocation relocation = nullptr);
// Makes room for `size` items, at least doubling the block when it grows.
EFI_STATUS GrowBytes(VectorFields& fields, size_t size, size_t itemSize, Relocation relocation);
// Room for one more item at the end, growing as appending does; null if the pool is exhausted.
// The caller constructs the item there and counts it.
void* AppendSlot(VectorFields& fields, size_t itemSize, Relocation relocation);
EFI_STATUS AppendBytes(VectorFields& fields, const void* items, size_t count, size_t itemSize);
// Moves a relocatable item in as bytes and leaves zeros in its place, which is an item that owns
// nothing, so that destroying it there frees nothing twice.
EFI_STATUS AppendTakingBytes(VectorFields& fields, void* item, size_t itemSize);
// New items are zeros.
EFI_STATUS ResizeBytes(VectorFields& fields, size_t size, size_t itemSize);
// Of items that can be moved as bytes; the removed ones are already destroyed.
void RemoveBytes(VectorFields& fields, size_t index, size_t count, size_t itemSize);
// Moves the last item to `index`, and those from there one place up.
void RotateLastBytes(VectorFields& fields, size_t index, size_t itemSize);

}  // namespace detail

// The lower-case members are those that the standard algorithms and std::span look for.
// An operation that fails leaves the vector as it was.
// Trivial for calls, so that a record of vectors, strings and numbers is itself relocatable.
template <typename T>
class [[clang::trivial_abi]] Vector {
 public:
  using value_type = T;

  Vector() = default;
  Vector(Vector&& other) noexcept : fields_(std::exchange(other.fields_, {})) {}
  Vector& operator=(Vector&& other) noexcept {
    Vector{std::move(other)}.Swap(*this);
    return *this;
  }
  ~Vector() {
    // Both tests make the images smaller: nothing is left of this for a vector that was moved from.
    if constexpr (!std::is_trivially_destructible_v<T>)
      Clear();
    if (fields_.items != nullptr)
      FreePool(fields_.items);
  }

  static Result<Vector> From(std::span<const T> items) {
    Vector copy;
    TRY(copy.AppendAll(items));
    return copy;
  }

  // Numbers and plain records start as zeros.
  static Result<Vector> WithSize(size_t size) {
    Vector vector;
    TRY(vector.Resize(size));
    return vector;
  }

  // Takes over a pool block that a protocol member handed out.
  static Vector Adopt(T* items, size_t size) {
    Vector vector;
    vector.fields_ = {items, size, size};
    return vector;
  }

  // Hands the pool block to a protocol's caller. Null if nothing was ever allocated.
  [[nodiscard]] T* Release() { return static_cast<T*>(std::exchange(fields_, {}).items); }

  Result<Vector> Clone() const { return From(*this); }

  size_t size() const { return fields_.size; }
  bool empty() const { return fields_.size == 0; }
  T* data() { return static_cast<T*>(fields_.items); }
  const T* data() const { return static_cast<const T*>(fields_.items); }
  T* begin() { return data(); }
  const T* begin() const { return data(); }
  T* end() { return data() + size(); }
  const T* end() const { return data() + size(); }
  T& front() { return (*this)[0]; }
  const T& front() const { return (*this)[0]; }
  T& back() { return (*this)[size() - 1]; }
  const T& back() const { return (*this)[size() - 1]; }

  T& operator[](size_t index) {
    VERIFY(index < size());
    return data()[index];
  }
  const T& operator[](size_t index) const {
    VERIFY(index < size());
    return data()[index];
  }

  bool operator==(const Vector& other) const {
    return std::equal(begin(), end(), other.begin(), other.end());
  }

  bool Contains(const auto& value) const { return std::find(begin(), end(), value) != end(); }

  EFI_STATUS Reserve(size_t capacity) {
    static_assert(alignof(T) <= PoolAlignment);
    return detail::ReserveBytes(fields_, capacity, sizeof(T), Relocator);
  }

  // Room for `size` items, at least doubling the block when it grows, as appending does. For a
  // vector that is filled again and again, a little larger each time.
  EFI_STATUS MakeRoomFor(size_t size) {
    return detail::GrowBytes(fields_, size, sizeof(T), Relocator);
  }

  EFI_STATUS Resize(size_t size) {
    if constexpr (IsPlain && std::is_trivially_default_constructible_v<T>)
      return detail::ResizeBytes(fields_, size, sizeof(T));
    if (size <= this->size()) {
      Truncate(size);
      return EFI_SUCCESS;
    }
    TRY(detail::GrowBytes(fields_, size, sizeof(T), Relocator));
    std::uninitialized_value_construct(end(), data() + size);
    fields_.size = size;
    return EFI_SUCCESS;
  }

  // By value, so that an item of this vector itself can be appended: making room moves them all.
  EFI_STATUS Append(T item) {  // NOLINT(performance-unnecessary-value-param)
    if constexpr (IsPlain)
      return detail::AppendBytes(fields_, std::addressof(item), 1, sizeof(T));
    if constexpr (IsRelocatable<T>)
      return detail::AppendTakingBytes(fields_, std::addressof(item), sizeof(T));
    void* slot = detail::AppendSlot(fields_, sizeof(T), Relocator);
    if (slot == nullptr)
      return EFI_OUT_OF_RESOURCES;
    new (slot) T(std::move(item));
    ++fields_.size;
    return EFI_SUCCESS;
  }

  // `items` must not lie in this vector.
  EFI_STATUS AppendAll(std::span<const T> items) {
    if constexpr (IsPlain)
      return detail::AppendBytes(fields_, items.data(), items.size(), sizeof(T));
    TRY(detail::GrowBytes(fields_, size() + items.size(), sizeof(T), Relocator));
    std::uninitialized_copy(items.begin(), items.end(), end());
    fields_.size += items.size();
    return EFI_SUCCESS;
  }

  EFI_STATUS Insert(size_t index, T item) {
    VERIFY(index <= size());
    TRY(Append(std::move(item)));
    if constexpr (IsRelocatable<T>)
      detail::RotateLastBytes(fields_, index, sizeof(T));
    else
      std::rotate(begin() + index, end() - 1, end());
    return EFI_SUCCESS;
  }

  // The item is out of the vector before its destructor can run.
  T Take(size_t index) {
    T item = std::move((*this)[index]);
    Remove(index);
    return item;
  }
  T TakeLast() { return Take(size() - 1); }

  void Remove(size_t index, size_t count = 1) {
    VERIFY(index <= size() && count <= size() - index);
    if constexpr (IsRelocatable<T>) {
      std::destroy(begin() + index, begin() + index + count);
      return detail::RemoveBytes(fields_, index, count, sizeof(T));
    }
    if (count == 0)
      return;
    std::move(begin() + index + count, end(), begin() + index);
    Truncate(size() - count);
  }

  void RemoveIf(auto&& predicate) { Truncate(std::remove_if(begin(), end(), predicate) - begin()); }

  void Truncate(size_t size) {
    while (fields_.size > size)
      std::destroy_at(data() + --fields_.size);
  }

  // Keeps the block.
  void Clear() { Truncate(0); }

  // Zeroes the whole block. Reserve before storing a secret, or growing leaves a copy behind.
  void Wipe()
    requires std::is_trivially_copyable_v<T>
  {
    qyx::Wipe(fields_.items, fields_.capacity * sizeof(T));
    fields_.size = 0;
  }

 private:
  static constexpr bool IsPlain = std::is_trivially_copyable_v<T>;

  static void RelocateItems(void* to, void* from, size_t count) {
    std::uninitialized_move_n(static_cast<T*>(from), count, static_cast<T*>(to));
    std::destroy_n(static_cast<T*>(from), count);
  }

  // All that depends on the item type when the block grows.
  static constexpr detail::Relocation Relocator = IsRelocatable<T> ? nullptr : &RelocateItems;

  void Swap(Vector& other) { std::swap(fields_, other.fields_); }

  detail::VectorFields fields_;
};

template <typename T>
inline constexpr bool IsRelocatable<Vector<T>> = true;

}  // namespace qyx
