#include "displayengine/setup/graphics_modes.h"

#include "displayengine/setup/cursor.h"
#include "platform/runtime/guard.h"
#include "platform/runtime/vector.h"

namespace qyx::canvas {
namespace {

Result<Resolution> SizeOfMode(EFI_GRAPHICS_OUTPUT_PROTOCOL& display, uint32_t mode) {
  size_t size = 0;
  EFI_GRAPHICS_OUTPUT_MODE_INFORMATION* information = nullptr;
  TRY(display.QueryMode(&display, mode, &size, &information));
  const Owned<EFI_GRAPHICS_OUTPUT_MODE_INFORMATION> owned{information};
  return Resolution{owned->HorizontalResolution, owned->VerticalResolution};
}

Result<Vector<Resolution>> SizesOfModes(EFI_GRAPHICS_OUTPUT_PROTOCOL& display) {
  Vector<Resolution> sizes;
  for (uint32_t mode = 0; mode < display.Mode->MaxMode; ++mode) {
    if (const Result<Resolution> size = SizeOfMode(display, mode))
      TRY(sizes.Append(*size));
  }
  return sizes;
}

bool Covers(Resolution mode, Resolution wanted) {
  return mode.width >= wanted.width && mode.height >= wanted.height;
}

uint64_t Area(Resolution size) { return uint64_t{size.width} * size.height; }

// In hundredths.
int64_t Aspect(Resolution size) { return int64_t{size.width} * 100 / std::max(size.height, 1u); }

int64_t AspectError(Resolution mode, Resolution wanted) {
  const int64_t difference = Aspect(mode) - Aspect(wanted);
  return std::max(difference, -difference);
}

// Among the modes of the wanted width, the lowest that is high enough or else the highest.
std::optional<Resolution> BestOfSameWidth(std::span<const Resolution> modes, Resolution wanted) {
  std::optional<Resolution> taller;
  std::optional<Resolution> lower;
  for (const Resolution mode : modes) {
    if (mode.width != wanted.width)
      continue;
    if (mode.height >= wanted.height && (!taller || mode.height < taller->height))
      taller = mode;
    if (mode.height < wanted.height && (!lower || mode.height > lower->height))
      lower = mode;
  }
  return taller ? taller : lower;
}

bool IsBetter(Resolution mode, Resolution best, Resolution wanted) {
  const bool crossed = (mode.width > best.width && mode.height < best.height) ||
                       (mode.width < best.width && mode.height > best.height);
  if (crossed && AspectError(mode, wanted) < AspectError(best, wanted))
    return true;
  return Covers(best, wanted) ? Area(mode) < Area(best) : Area(mode) > Area(best);
}

}  // namespace

EFI_STATUS SetGopModeExact(EFI_GRAPHICS_OUTPUT_PROTOCOL& display, Resolution size) {
  for (uint32_t mode = 0; mode < display.Mode->MaxMode; ++mode) {
    if (const Result<Resolution> found = SizeOfMode(display, mode); !found || *found != size)
      continue;
    if (mode == display.Mode->Mode)
      return EFI_SUCCESS;
    // The pointer must not draw between the switch and its new cursor.
    const RaisedTpl withoutPointer{TPL_NOTIFY};
    const EFI_STATUS status = display.SetMode(&display, mode);
    if (IsPointerStarted())
      (void)SetEngineCursorImage();
    return status;
  }
  return EFI_NOT_FOUND;
}

EFI_STATUS SetTextModeExact(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL& output, size_t columns, size_t rows) {
  for (int32_t mode = 0; mode < output.Mode->MaxMode; ++mode) {
    size_t modeColumns = 0;
    size_t modeRows = 0;
    if (Succeeded(output.QueryMode(&output, mode, &modeColumns, &modeRows)) &&
        modeColumns == columns && modeRows == rows)
      return output.SetMode(&output, mode);
  }
  return EFI_NOT_FOUND;
}

Result<Resolution> ChooseGopMode(EFI_GRAPHICS_OUTPUT_PROTOCOL& display, Resolution wanted) {
  Vector<Resolution> modes = TRY(SizesOfModes(display));
  if (modes.empty())
    return EFI_NOT_FOUND;

  // A mode that is too small is an answer only when all of them are.
  const auto isTooSmall = [wanted](Resolution mode) { return !Covers(mode, wanted); };
  if (!std::ranges::all_of(modes, isTooSmall))
    modes.RemoveIf(isTooSmall);

  if (const std::optional<Resolution> sameWidth = BestOfSameWidth(modes, wanted))
    return *sameWidth;
  Resolution best = modes.front();
  for (const Resolution mode : modes) {
    if (IsBetter(mode, best, wanted))
      best = mode;
  }
  return best;
}

EFI_STATUS SetBestGopMode(EFI_GRAPHICS_OUTPUT_PROTOCOL& display, Resolution wanted,
                          Resolution fallback) {
  if (Succeeded(SetGopModeExact(display, wanted)) ||
      Succeeded(SetGopModeExact(display, ChooseGopMode(display, wanted).ValueOr(wanted))) ||
      Succeeded(SetGopModeExact(display, fallback)))
    return EFI_SUCCESS;
  return display.SetMode(&display, 0);
}

}  // namespace qyx::canvas
