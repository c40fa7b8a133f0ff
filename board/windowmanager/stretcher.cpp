#include "board/windowmanager/stretcher.h"

#include <algorithm>

namespace qyx::windows {
namespace {

// By value: the standard ones take references, which under the address sanitizer put their
// numbers in memory on a stack of its own, once for each pixel.
constexpr int64_t Larger(int64_t a, int64_t b) { return a < b ? b : a; }
constexpr int64_t Clamped(int64_t value, int64_t low, int64_t high) {
  return value < low ? low : high < value ? high : value;
}

// A loop of its own rather than std::equal, which calls memcmp: the sanitizers and the fuzzer
// intercept that call and walk both rows again, byte by byte, for every target row.
bool EqualRows(const Color* a, const Color* b, int32_t width) {
  for (int32_t x = 0; x < width; ++x) {
    if (a[x] != b[x])
      return false;
  }
  return true;
}

WidePixel Premultiplied(Color color) {
  if (color >= OpaqueAlpha)
    return Spread(color);
  return Normalize(Spread(color | OpaqueAlpha) * WeightOf(AlphaOf(color)));
}

}  // namespace

// The source pixels under one target pixel, along one axis.
class Stretcher::Footprint {
 public:
  Footprint(int64_t index, int64_t targetLength, int64_t sourceLength)
      : length_(Larger(sourceLength * Unit / targetLength, Unit)) {
    const int64_t center = (2 * index + 1) * sourceLength * Unit / (2 * targetLength);
    start_ = Clamped(center - length_ / 2, 0, sourceLength * Unit - length_);
  }

  int32_t First() const { return static_cast<int32_t>(start_ / Unit); }
  int32_t Last() const { return static_cast<int32_t>((start_ + length_ - 1) / Unit); }

  // From First to Last the weights add up to FullWeight exactly.
  uint32_t Weight(int32_t pixel) const { return WeightBefore(pixel + 1) - WeightBefore(pixel); }

 private:
  static constexpr int64_t Unit = FullWeight;  // Positions count in these parts of a source pixel.

  uint32_t WeightBefore(int32_t pixel) const {
    const int64_t covered = Clamped(pixel * Unit - start_, 0, length_);
    return static_cast<uint32_t>(length_ == Unit ? covered : covered * FullWeight / length_);
  }

  int64_t length_;
  int64_t start_;
};

struct Stretcher::Job {
  Rect area;
  Rect whole;
  Surface source;
  Rect part;

  const Color* Row(int32_t row) const { return source.At(part.left, part.top + row); }

  bool AllEqual(const Footprint& rows, int32_t model) const {
    for (int32_t row = rows.First(); row <= rows.Last(); ++row) {
      if (row != model && !EqualRows(Row(row), Row(model), part.Width()))
        return false;
    }
    return true;
  }
};

EFI_STATUS Stretcher::Blend(Surface target, const Rect& area, const Rect& whole, Surface source,
                            const Rect& part) {
  TRY(PrepareRows(static_cast<size_t>(area.Width())));
  const Job job{area, whole, source, part};
  TRY(PrepareShares(job));

  // Backgrounds are mostly runs of equal rows, and one line serves a whole run. Target rows next
  // to each other mostly lie over the same source rows, which are then compared once: while there
  // is a line, the source rows from `equalFirst` to `equalLast` are known to equal its row.
  int32_t rowOfLine = NoRow;
  int32_t equalFirst = NoRow;
  int32_t equalLast = NoRow;
  for (int32_t y = area.top; y < area.bottom; ++y) {
    const Footprint rows{y - whole.top, whole.Height(), part.Height()};
    const bool known = rowOfLine != NoRow && rows.First() == equalFirst && rows.Last() == equalLast;
    if (!known && (rowOfLine == NoRow || !job.AllEqual(rows, rowOfLine))) {
      ComposeLine(job, rows);
      rowOfLine = job.AllEqual(rows, rows.First()) ? rows.First() : NoRow;
    }
    equalFirst = rows.First();
    equalLast = rows.Last();
    BlendLine(target.At(area.left, y));
  }
  return EFI_SUCCESS;
}

EFI_STATUS Stretcher::PrepareRows(size_t width) {
  for (ScaledRow& row : scaledRows_) {
    row.sourceRow = NoRow;
    TRY(row.pixels.Resize(width));
  }
  TRY(sums_.Resize(width));
  return line_.Resize(width);
}

// The list is sized first and then filled, as a call to grow it for each share cost more than
// working the shares out twice.
EFI_STATUS Stretcher::PrepareShares(const Job& job) {
  const auto columnsOf = [&job](int32_t x) {
    return Footprint{x - job.whole.left, job.whole.Width(), job.part.Width()};
  };
  size_t count = 0;
  for (int32_t x = job.area.left; x < job.area.right; ++x) {
    const Footprint columns = columnsOf(x);
    count += static_cast<size_t>(columns.Last() - columns.First() + 1);
  }
  TRY(shares_.Resize(count));

  Share* share = shares_.data();
  for (int32_t x = job.area.left; x < job.area.right; ++x) {
    const Footprint columns = columnsOf(x);
    for (int32_t column = columns.First(); column <= columns.Last(); ++column)
      *share++ = {column, static_cast<uint16_t>(columns.Weight(column)), column == columns.Last()};
  }
  return EFI_SUCCESS;
}

const WidePixel* Stretcher::Scaled(const Job& job, int32_t sourceRow) {
  ScaledRow& row = scaledRows_[static_cast<size_t>(sourceRow) % scaledRows_.size()];
  if (row.sourceRow == sourceRow)
    return row.pixels.data();
  row.sourceRow = sourceRow;

  const Color* colors = job.Row(sourceRow);
  const auto isFirstColor = [&](Color color) { return color == colors[0]; };
  if (std::all_of(colors, colors + job.part.Width(), isFirstColor)) {
    std::ranges::fill(row.pixels, Premultiplied(colors[0]));
    return row.pixels.data();
  }

  WidePixel* pixel = row.pixels.data();
  WidePixel sum = 0;
  for (const Share& share : shares_) {
    sum += Premultiplied(colors[share.sourceColumn]) * share.weight;
    if (share.isLast)
      *pixel++ = Normalize(std::exchange(sum, 0));
  }
  return row.pixels.data();
}

void Stretcher::ComposeLine(const Job& job, const Footprint& rows) {
  std::ranges::fill(sums_, 0);
  for (int32_t row = rows.First(); row <= rows.Last(); ++row) {
    const WidePixel* pixel = Scaled(job, row);
    const uint32_t weight = rows.Weight(row);
    for (WidePixel& sum : sums_)
      sum += *pixel++ * weight;
  }

  Color commonBits = OpaqueAlpha;
  const WidePixel* sum = sums_.data();
  for (Color& color : line_) {
    color = Pack(Normalize(*sum++));
    commonBits &= color;
  }
  lineIsOpaque_ = commonBits == OpaqueAlpha;
}

void Stretcher::BlendLine(Color* below) const {
  if (lineIsOpaque_) {
    __builtin_memcpy(below, line_.data(), line_.size() * sizeof(Color));
    return;
  }
  for (const Color color : line_) {
    // Rounding down here keeps a channel from carrying into the next.
    if (AlphaOf(color) != 0)
      *below = color + Pack(Spread(*below) * (FullWeight - AlphaOf(color)) >> 8 & WideChannels);
    ++below;
  }
}

}  // namespace qyx::windows
