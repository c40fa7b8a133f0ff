// Smooth scaling of images.
#pragma once

#include <array>

#include "board/windowmanager/pixel.h"
#include "board/windowmanager/surface.h"

namespace qyx::windows {

// A target pixel is the average of the source under it, over one source pixel at least: that is
// linear interpolation when enlarging and a box filter when reducing. Colours are weighted by their
// alpha, so transparent pixels leave no dark fringe. The object only keeps its rows between uses.
class Stretcher {
 public:
  // Scales `part` of the source to `whole`, and blends what lies in `area` of it over the target.
  EFI_STATUS Blend(Surface target, const Rect& area, const Rect& whole, Surface source,
                   const Rect& part);

 private:
  class Footprint;
  struct Job;

  static constexpr int32_t NoRow = -1;

  // A source row at the target's width.
  struct ScaledRow {
    int32_t sourceRow = NoRow;
    Vector<WidePixel> pixels;
  };

  // A source pixel's share in a target pixel of the same row.
  struct Share {
    int32_t sourceColumn;
    uint16_t weight;
    bool isLast;  // Of those of its target pixel.
  };

  EFI_STATUS PrepareRows(size_t width);
  EFI_STATUS PrepareShares(const Job& job);
  const WidePixel* Scaled(const Job& job, int32_t sourceRow);
  void ComposeLine(const Job& job, const Footprint& rows);
  void BlendLine(Color* below) const;

  Vector<Share> shares_;
  std::array<ScaledRow, 2> scaledRows_;
  Vector<WidePixel> sums_;
  Vector<Color> line_;  // The next target row, its colours multiplied by alpha.
  bool lineIsOpaque_ = false;
};

}  // namespace qyx::windows
