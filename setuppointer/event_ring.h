// The pointer events that wait to be read. The entry at the write index follows the pointer; a
// change of buttons commits it and starts the next.
#pragma once

#include <array>
#include <optional>

#include "include/setup_pointer.h"

namespace qyx::pointer {

struct PointerEvent {
  uint32_t x;
  uint32_t y;
  uint32_t z;  // Always zero.
  BOOLEAN left;
  BOOLEAN right;
};

class EventRing {
 public:
  static constexpr size_t Capacity = 32;

  // Records the cursor's position and the buttons. In a full ring the last entry takes the change.
  void Record(Point cursor, bool left, bool right);
  // Gives null when nothing has happened since the last one.
  std::optional<PointerEvent> Take();

 private:
  std::array<PointerEvent, Capacity> entries_{};
  uint64_t writeIndex_ = 0;
  uint64_t readIndex_ = 0;
  // Also while the indexes are equal: the entry there may have moved since it was read.
  bool pending_ = false;
};

}  // namespace qyx::pointer
