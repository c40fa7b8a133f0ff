#include "setuppointer/event_ring.h"

namespace qyx::pointer {
namespace {

uint64_t Following(uint64_t index) { return (index + 1) % EventRing::Capacity; }

}  // namespace

void EventRing::Record(Point cursor, bool left, bool right) {
  PointerEvent& current = entries_[writeIndex_];
  const bool changed = (current.left != 0) != left || (current.right != 0) != right;
  current = {static_cast<uint32_t>(cursor.x), static_cast<uint32_t>(cursor.y), 0, left, right};
  pending_ = true;

  if (changed && Following(writeIndex_) != readIndex_) {
    writeIndex_ = Following(writeIndex_);
    entries_[writeIndex_] = current;
  }
}

std::optional<PointerEvent> EventRing::Take() {
  if (!pending_)
    return std::nullopt;
  const PointerEvent event = entries_[readIndex_];
  if (readIndex_ != writeIndex_)
    readIndex_ = Following(readIndex_);
  pending_ = readIndex_ != writeIndex_;
  return event;
}

}  // namespace qyx::pointer
