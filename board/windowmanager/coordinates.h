// Clients compute positions from markup, so any number can arrive. These keep sums from
// overflowing.
#pragma once

#include <algorithm>

#include "library/graphics/rectangle.h"

namespace qyx::windows {

inline constexpr int32_t CoordinateLimit = 1 << 28;

constexpr int32_t Bounded(int64_t coordinate) {
  return static_cast<int32_t>(std::clamp<int64_t>(coordinate, -CoordinateLimit, CoordinateLimit));
}

// A negative size counts as 0.
constexpr Rect BoundedRect(int64_t x, int64_t y, int32_t width, int32_t height) {
  return {Bounded(x), Bounded(y), Bounded(x + std::max(width, 0)),
          Bounded(y + std::max(height, 0))};
}

constexpr Rect BoundedMove(const Rect& rect, int64_t dx, int64_t dy) {
  return {Bounded(rect.left + dx), Bounded(rect.top + dy), Bounded(rect.right + dx),
          Bounded(rect.bottom + dy)};
}

}  // namespace qyx::windows
