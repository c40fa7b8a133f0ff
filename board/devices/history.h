// What a model remembers of its input, for tests to look at.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>

namespace qyx::board {

// The last `Capacity` entries, oldest first.
template <typename T, size_t Capacity>
class History {
 public:
  void Add(const T& entry) {
    if (size_ == Capacity) {
      std::copy(entries_.begin() + 1, entries_.end(), entries_.begin());
      --size_;
    }
    entries_[size_++] = entry;
  }

  void Clear() { size_ = 0; }

  std::span<const T> Entries() const { return {entries_.data(), size_}; }

 private:
  std::array<T, Capacity> entries_{};
  size_t size_ = 0;
};

}  // namespace qyx::board
