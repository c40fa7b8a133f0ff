// Spreading the tiles of the front page evenly over their panel.
#pragma once

#include "include/geometry.h"

namespace qyx::canvas {

struct FrontPageGrid {
  Size gap;  // Between the tiles, and around them.
  bool scrolls;

  constexpr bool operator==(const FrontPageGrid&) const = default;
};

// Takes the number of columns that leaves the widest gaps.
FrontPageGrid ComputeFrontPageGrid(Size panel, Size tile, int32_t count);

}  // namespace qyx::canvas
