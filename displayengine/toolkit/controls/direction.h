// The geometry of moving by arrow keys, between controls and between the items of a list.
#pragma once

#include "include/window_manager.h"

namespace qyx::canvas {

constexpr bool IsArrowKey(uint32_t virtualKey) {
  return virtualKey >= key::Left && virtualKey <= key::Down;
}

// Judged by the top-left corners. For a key that is no arrow, every side will do.
constexpr bool LiesTowards(uint32_t virtualKey, const Rect& origin, const Rect& candidate) {
  switch (virtualKey) {
    case key::Left:
      return candidate.left < origin.left;
    case key::Right:
      return candidate.left > origin.left;
    case key::Up:
      return candidate.top < origin.top;
    case key::Down:
      return candidate.top > origin.top;
    default:
      return true;
  }
}

constexpr int64_t SquaredDistance(const Rect& a, const Rect& b) {
  const int64_t dx = int64_t{a.left} - b.left;
  const int64_t dy = int64_t{a.top} - b.top;
  return dx * dx + dy * dy;
}

}  // namespace qyx::canvas
