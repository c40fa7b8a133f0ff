#include "displayengine/setup/panels/front_page_grid.h"

#include <algorithm>

namespace qyx::canvas {
namespace {

constexpr int32_t ScrollBarRoom = 25;
constexpr int32_t ScrollingRowGap = 10;

int32_t RowsFor(int32_t count, int32_t columns) { return (count + columns - 1) / columns; }

int32_t GapBetween(int32_t count, int32_t length, int32_t room) {
  return (room - count * length) / (count + 1);
}

// 0 when no number of columns shows all rows with a gap.
int32_t BestColumnCount(Size panel, Size tile, int32_t count) {
  int32_t best = 0;
  int32_t bestGap = 0;
  for (int32_t columns = 1; columns <= panel.width / tile.width; ++columns) {
    const int32_t rows = RowsFor(count, columns);
    if (rows * tile.height > panel.height)
      continue;
    // The last row counts as full from here on.
    count = rows * columns;
    const int32_t gap = std::min(GapBetween(rows, tile.height, panel.height),
                                 GapBetween(columns, tile.width, panel.width));
    if (gap > bestGap) {
      best = columns;
      bestGap = gap;
    }
  }
  return best;
}

}  // namespace

FrontPageGrid ComputeFrontPageGrid(Size panel, Size tile, int32_t count) {
  if (panel.width < tile.width)
    return {};
  if (const int32_t columns = BestColumnCount(panel, tile, count); columns != 0) {
    return {.gap = {GapBetween(columns, tile.width, panel.width),
                    GapBetween(RowsFor(count, columns), tile.height, panel.height)},
            .scrolls = false};
  }
  const int32_t room = panel.width - ScrollBarRoom;
  return {.gap = {GapBetween(room / tile.width, tile.width, room), ScrollingRowGap},
          .scrolls = true};
}

}  // namespace qyx::canvas
