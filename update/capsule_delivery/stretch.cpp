#include "update/capsule_delivery/stretch.h"

#include <algorithm>

namespace qyx::capsule_delivery {
namespace {

constexpr size_t Edge = 15;
constexpr size_t BothEdges = 2 * Edge;

// Where along one axis a pixel comes from. Rounding can put that beyond the source.
size_t SourcePosition(size_t position, size_t length, size_t sourceLength) {
  if (position < Edge)
    return position;
  if (length <= BothEdges)
    return sourceLength - BothEdges + position;
  if (position >= length - Edge)
    return sourceLength - length + position;
  const size_t sourceMiddle = std::max(sourceLength, BothEdges + 1) - BothEdges;
  const size_t scalePercent = std::max<size_t>((length - BothEdges) * 100 / sourceMiddle, 1);
  return (position - Edge) * 100 / scalePercent + Edge;
}

void CopyColor(Pixel& destination, const Pixel& source) {
  destination = {source.Blue, source.Green, source.Red, destination.Reserved};
}

}  // namespace

EFI_STATUS StretchImage(std::span<Pixel> destination, Extent to, std::span<const Pixel> source,
                        Extent from) {
  if (destination.data() == nullptr || source.data() == nullptr)
    return EFI_INVALID_PARAMETER;
  if (destination.size() < to.width * to.height || source.size() < from.width * from.height)
    return EFI_BUFFER_TOO_SMALL;

  for (size_t y = 0; y < to.height; ++y) {
    const std::span<Pixel> row = destination.subspan(y * to.width, to.width);
    const size_t sourceY = SourcePosition(y, to.height, from.height);
    for (size_t x = 0; x < to.width; ++x) {
      const size_t sourceX = SourcePosition(x, to.width, from.width);
      if (sourceX < from.width && sourceY < from.height)
        CopyColor(row[x], source[sourceY * from.width + sourceX]);
      else if (x > 0)
        CopyColor(row[x], row[x - 1]);
    }
  }
  return EFI_SUCCESS;
}

}  // namespace qyx::capsule_delivery
