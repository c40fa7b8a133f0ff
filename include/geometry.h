// Points, sizes and rectangles in pixels, as the display engine, the setup pointer and the window
// manager exchange them. The functions on them are in library/graphics/rectangle.h.
#pragma once

#include <cstdint>

namespace qyx {

struct Point {
  int32_t x;
  int32_t y;

  constexpr bool operator==(const Point&) const = default;
};
static_assert(sizeof(Point) == 8);

struct Size {
  int32_t width;
  int32_t height;

  constexpr bool operator==(const Size&) const = default;
};
static_assert(sizeof(Size) == 8);

// The right and the bottom edge lie just outside the rectangle.
struct Rect {
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;

  constexpr int32_t Width() const { return right - left; }
  constexpr int32_t Height() const { return bottom - top; }
  constexpr Point TopLeft() const { return {left, top}; }
  constexpr bool operator==(const Rect&) const = default;
};
static_assert(sizeof(Rect) == 16);

}  // namespace qyx
