// A growable array in the pool whose every allocation can fail.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <utility>

#include "platform/runtime/memory.h"

namespace qyx {

// The lower-case members are those that the standard algorithms and std::span look for.
// An operation that fails leaves the vector as it was.
template <typename T>
class Vector {
 public:
  using value_type = T;

  Vector() = default;
  Vector(Vector&& other) noexcept { Swap(other); }
  Vector& operator=(Vector&& other) noexcept {
    Vector{std::move(other)}.Swap(*this);
    return *this;
  }
  ~Vector() {
    // Both tests make the images smaller: nothing is left of this for a vector that was moved from.
    if constexpr (!std::is_trivially_destructible_v<T>)
      Clear();
    if (items_ != nullptr)
      FreePool(items_);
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
    vector.items_ = items;
    vector.size_ = vector.capacity_ = size;
    return vector;
  }

  // Hands the pool block to a protocol's caller. Null if nothing was ever allocated.
  [[nodiscard]] T* Release() {
    size_ = capacity_ = 0;
    return std::exchange(items_, nullptr);
  }

  Result<Vector> Clone() const { return From(*this); }

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T* data() { return items_; }
  const T* data() const { return items_; }
  T* begin() { return items_; }
  const T* begin() const { return items_; }
  T* end() { return items_ + size_; }
  const T* end() const { return items_ + size_; }
  T& front() { return (*this)[0]; }
  const T& front() const { return (*this)[0]; }
  T& back() { return (*this)[size_ - 1]; }
  const T& back() const { return (*this)[size_ - 1]; }

  T& operator[](size_t index) {
    VERIFY(index < size_);
    return items_[index];
  }
  const T& operator[](size_t index) const {
    VERIFY(index < size_);
    return items_[index];
  }

  bool operator==(const Vector& other) const {
    return std::equal(begin(), end(), other.begin(), other.end());
  }

  bool Contains(const auto& value) const { return std::find(begin(), end(), value) != end(); }

  EFI_STATUS Reserve(size_t capacity) {
    static_assert(alignof(T) <= PoolAlignment);
    if (capacity <= capacity_)
      return EFI_SUCCESS;
    if (capacity > SIZE_MAX / 2 / sizeof(T))
      return EFI_OUT_OF_RESOURCES;
    auto* items = static_cast<T*>(AllocatePool(capacity * sizeof(T)));
    if (items == nullptr)
      return EFI_OUT_OF_RESOURCES;
    std::uninitialized_move(begin(), end(), items);
    std::destroy(begin(), end());
    FreePool(std::exchange(items_, items));
    capacity_ = capacity;
    return EFI_SUCCESS;
  }

  EFI_STATUS Resize(size_t size) {
    if (size <= size_) {
      Truncate(size);
      return EFI_SUCCESS;
    }
    TRY(MakeRoom(size));
    std::uninitialized_value_construct(end(), items_ + size);
    size_ = size;
    return EFI_SUCCESS;
  }

  // By value, so that an item of this vector itself can be appended: making room moves them all.
  EFI_STATUS Append(T item) {  // NOLINT(performance-unnecessary-value-param)
    if (size_ == capacity_)
      TRY(MakeRoom(std::max<size_t>(size_ + 1, 4)));
    new (items_ + size_) T(std::move(item));
    ++size_;
    return EFI_SUCCESS;
  }

  // `items` must not lie in this vector.
  EFI_STATUS AppendAll(std::span<const T> items) {
    TRY(MakeRoom(size_ + items.size()));
    std::uninitialized_copy(items.begin(), items.end(), end());
    size_ += items.size();
    return EFI_SUCCESS;
  }

  EFI_STATUS Insert(size_t index, T item) {
    VERIFY(index <= size_);
    TRY(Append(std::move(item)));
    std::rotate(begin() + index, end() - 1, end());
    return EFI_SUCCESS;
  }

  // The item is out of the vector before its destructor can run.
  T Take(size_t index) {
    T item = std::move((*this)[index]);
    Remove(index);
    return item;
  }
  T TakeLast() { return Take(size_ - 1); }

  void Remove(size_t index, size_t count = 1) {
    VERIFY(index <= size_ && count <= size_ - index);
    if (count == 0)
      return;
    std::move(begin() + index + count, end(), begin() + index);
    Truncate(size_ - count);
  }

  void RemoveIf(auto&& predicate) { Truncate(std::remove_if(begin(), end(), predicate) - begin()); }

  void Truncate(size_t size) {
    while (size_ > size)
      std::destroy_at(items_ + --size_);
  }

  // Keeps the block.
  void Clear() { Truncate(0); }

  // Zeroes the whole block. Reserve before storing a secret, or growing leaves a copy behind.
  void Wipe()
    requires std::is_trivially_copyable_v<T>
  {
    qyx::Wipe(items_, capacity_ * sizeof(T));
    size_ = 0;
  }

 private:
  EFI_STATUS MakeRoom(size_t size) {
    return size <= capacity_ ? EFI_SUCCESS : Reserve(std::max(size, 2 * capacity_));
  }

  void Swap(Vector& other) {
    std::swap(items_, other.items_);
    std::swap(size_, other.size_);
    std::swap(capacity_, other.capacity_);
  }

  T* items_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

}  // namespace qyx
