// Finds the elements of a vector by key, for form sets with thousands of questions.
#pragma once

#include <optional>

#include "platform/runtime/string.h"

namespace qyx::browser {

// Runs parallel to a vector: the n-th `Append` stands for its n-th element.
class HashIndex {
 public:
  EFI_STATUS Append(uint32_t hash);
  // Room for `count` entries, which then append without growing. Grows as appending does.
  EFI_STATUS Reserve(size_t count);
  void Clear();

  // The first position with this hash that `matches` accepts.
  template <typename Predicate>
  std::optional<size_t> Find(uint32_t hash, Predicate matches) const {
    std::optional<size_t> first;
    if (buckets_.empty())
      return first;
    // A chain runs from the newest entry to the oldest.
    for (uint32_t at = buckets_[BucketOf(hash)]; at != End; at = entries_[at].next) {
      if (entries_[at].hash == hash && matches(at))
        first = at;
    }
    return first;
  }

 private:
  static constexpr uint32_t End = UINT32_MAX;

  struct Entry {
    uint32_t hash;
    uint32_t next;
  };

  EFI_STATUS Rehash(size_t bucketCount);
  size_t BucketOf(uint32_t hash) const;
  void Link(uint32_t position);

  Vector<Entry> entries_;
  Vector<uint32_t> buckets_;
};

uint32_t HashText(StringView text);

}  // namespace qyx::browser
