#include "formbrowser/model/hash_index.h"

#include <bit>

namespace qyx::browser {

namespace {

constexpr size_t FewestBuckets = 16;

}  // namespace

EFI_STATUS HashIndex::Rehash(size_t bucketCount) {
  TRY(buckets_.Resize(bucketCount));
  std::ranges::fill(buckets_, End);
  for (uint32_t position = 0; position < entries_.size(); ++position)
    Link(position);
  return EFI_SUCCESS;
}

EFI_STATUS HashIndex::Append(uint32_t hash) {
  if (entries_.size() >= buckets_.size())
    TRY(Rehash(std::max(FewestBuckets, 2 * buckets_.size())));
  TRY(entries_.Append({hash, End}));
  Link(static_cast<uint32_t>(entries_.size() - 1));
  return EFI_SUCCESS;
}

EFI_STATUS HashIndex::Reserve(size_t count) {
  // As many buckets as appending them one by one would have made.
  if (count > buckets_.size())
    TRY(Rehash(std::bit_ceil(std::max(FewestBuckets, count))));
  return entries_.MakeRoomFor(count);
}

void HashIndex::Clear() {
  entries_.Clear();
  buckets_.Clear();
}

size_t HashIndex::BucketOf(uint32_t hash) const {
  // Fibonacci hashing: the top bits of the product depend on all bits of the hash.
  constexpr uint32_t GoldenRatio = 0x9E3779B9;
  return (hash * GoldenRatio) >> (32 - std::countr_zero(buckets_.size()));
}

void HashIndex::Link(uint32_t position) {
  Entry& entry = entries_[position];
  entry.next = std::exchange(buckets_[BucketOf(entry.hash)], position);
}

uint32_t HashText(StringView text) {
  uint32_t hash = 0;
  for (const char16_t character : text)
    hash = hash * 131 + character;
  return hash;
}

}  // namespace qyx::browser
