// Rectangle arithmetic. A result may be the same object as an operand.
#pragma once

#include <algorithm>

#include "include/geometry.h"

namespace qyx {

// A rectangle that is inside out is not empty by this test, but it meets nothing.
constexpr bool IsRectEmpty(const Rect& rect) {
  return rect.left == rect.right || rect.top == rect.bottom;
}

constexpr bool EqualRect(const Rect& a, const Rect& b) { return a == b; }

constexpr bool SetRect(Rect& rect, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  rect = {left, top, right, bottom};
  return true;
}

constexpr bool SetRectEmpty(Rect& rect) { return SetRect(rect, 0, 0, 0, 0); }

constexpr bool CopyRect(Rect& destination, const Rect& source) {
  destination = source;
  return true;
}

constexpr Rect RectAt(Point topLeft, Size size) {
  return {topLeft.x, topLeft.y, topLeft.x + size.width, topLeft.y + size.height};
}

constexpr Rect Translated(const Rect& rect, int32_t dx, int32_t dy) {
  return {rect.left + dx, rect.top + dy, rect.right + dx, rect.bottom + dy};
}

constexpr void OffsetRect(Rect& rect, int32_t dx, int32_t dy) { rect = Translated(rect, dx, dy); }

constexpr bool PtInRect(const Rect& rect, Point point) {
  return point.x >= rect.left && point.x < rect.right && point.y >= rect.top &&
         point.y < rect.bottom;
}

constexpr bool ContainsRect(const Rect& outer, const Rect& inner) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

// The overlap, or all zero when there is none.
constexpr Rect Intersection(const Rect& a, const Rect& b) {
  const Rect overlap{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                     std::min(a.bottom, b.bottom)};
  return overlap.left < overlap.right && overlap.top < overlap.bottom ? overlap : Rect{};
}

// Whether the two overlap. The result is their Intersection either way.
constexpr bool IntersectRect(Rect& result, const Rect& a, const Rect& b) {
  result = Intersection(a, b);
  return !IsRectEmpty(result);
}

// The bounding rectangle of those that are not empty. False, and all zero, when both are.
constexpr bool UnionRect(Rect& result, const Rect& a, const Rect& b) {
  if (IsRectEmpty(a) && IsRectEmpty(b)) {
    SetRectEmpty(result);
    return false;
  }
  if (IsRectEmpty(a))
    return CopyRect(result, b);
  if (IsRectEmpty(b))
    return CopyRect(result, a);
  return SetRect(result, std::min(a.left, b.left), std::min(a.top, b.top),
                 std::max(a.right, b.right), std::max(a.bottom, b.bottom));
}

}  // namespace qyx
