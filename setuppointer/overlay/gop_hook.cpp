#include "setuppointer/overlay/gop_hook.h"

#include <algorithm>
#include <cstring>

#include "library/graphics/rectangle.h"

namespace qyx::pointer {
namespace {

// Put in the unused byte of every pixel under an overlay, so that a read-back notices even a write
// of the very colour that the overlay has there.
constexpr uint8_t OverlayMark = 0x80;

// Up to this many pixels, one transfer is worth more than the copy that splitting it would save.
constexpr int64_t SmallArea = 256 * 256;

Rect ScreenOf(const EFI_GRAPHICS_OUTPUT_PROTOCOL& gop) {
  return {0, 0, static_cast<int32_t>(gop.Mode->Info->HorizontalResolution),
          static_cast<int32_t>(gop.Mode->Info->VerticalResolution)};
}

size_t RowSize(const Rect& area) { return static_cast<size_t>(area.Width()) * sizeof(Pixel); }

size_t BufferStride(const BltRequest& request) {
  return request.delta != 0 ? request.delta : request.width * sizeof(Pixel);
}

// Where a row of the request starts in the caller's buffer.
uint8_t* BufferRow(const BltRequest& request, size_t x, size_t y) {
  return reinterpret_cast<uint8_t*>(request.buffer) + y * BufferStride(request) + x * sizeof(Pixel);
}

// Rows that lie end to end at both places go in one copy. A copy per row costs a call each, and the
// host's copy of a few kilobytes can run several times slower than usual at some distances between
// source and destination, which a single large copy avoids.
void CopyRows(void* to, size_t toStride, const void* from, size_t fromStride, size_t rowSize,
              size_t rows) {
  if (toStride == rowSize && fromStride == rowSize) {
    memcpy(to, from, rowSize * rows);
    return;
  }
  for (size_t row = 0; row < rows; ++row) {
    memcpy(static_cast<uint8_t*>(to) + row * toStride,
           static_cast<const uint8_t*>(from) + row * fromStride, rowSize);
  }
}

}  // namespace

GopHookRecord::GopHookRecord(EFI_GRAPHICS_OUTPUT_PROTOCOL& gop, const OverlayRecord& keyboard,
                             const OverlayRecord& cursor)
    : gop_(gop),
      keyboard_(keyboard),
      cursor_(cursor),
      saved_{gop.Blt, gop.SetMode},
      screen_(ScreenOf(gop)),
      dirty_(screen_) {}

EFI_STATUS GopHookRecord::Hook(const GopMembers& hooks) {
  for (Vector<Pixel>* buffer : {&shadow_, &composed_, &readBack_})
    TRY(buffer->Resize(static_cast<size_t>(screen_.Width()) * screen_.Height()));
  gop_.Blt = hooks.Blt;
  gop_.SetMode = hooks.SetMode;
  return EFI_SUCCESS;
}

void GopHookRecord::Unhook() {
  gop_.Blt = saved_.Blt;
  gop_.SetMode = saved_.SetMode;
}

void GopHookRecord::CaptureScreen() { (void)Transfer(EfiBltVideoToBltBuffer, Shadow(), screen_); }

EFI_STATUS GopHookRecord::PassBlt(const BltRequest& request) const {
  return saved_.Blt(&gop_, request.buffer, request.operation, request.sourceX, request.sourceY,
                    request.destinationX, request.destinationY, request.width, request.height,
                    request.delta);
}

EFI_STATUS GopHookRecord::EmulateBlt(const BltRequest& request) {
  if (request.operation > EfiBltVideoToVideo || request.width == 0 || request.height == 0 ||
      (request.buffer == nullptr && request.operation != EfiBltVideoToVideo))
    return EFI_INVALID_PARAMETER;
  const Surface shadow = Shadow();

  if (request.operation == EfiBltVideoToBltBuffer) {
    const Rect from = TRY(OnScreen(request.sourceX, request.sourceY, request));
    CopyRows(BufferRow(request, request.destinationX, request.destinationY), BufferStride(request),
             &shadow.At(from.left, from.top), RowSize(screen_), RowSize(from), from.Height());
    return EFI_SUCCESS;
  }

  const Rect to = TRY(OnScreen(request.destinationX, request.destinationY, request));
  if (request.operation == EfiBltVideoToVideo) {
    CopyWithinShadow(TRY(OnScreen(request.sourceX, request.sourceY, request)), to);
  } else if (request.operation == EfiBltVideoFill) {
    Fill(to, *request.buffer);
  } else {
    CopyRows(&shadow.At(to.left, to.top), RowSize(screen_),
             BufferRow(request, request.sourceX, request.sourceY), BufferStride(request),
             RowSize(to), to.Height());
  }
  MarkDirty(to);
  return Flush();
}

void GopHookRecord::MarkDirty(const Rect& area) {
  UnionRect(dirty_, dirty_, Intersection(area, screen_));
}

EFI_STATUS GopHookRecord::FlushWithReadBack() {
  NoteOverlayChanges();
  ReadBack(dirty_);
  return Flush();
}

void GopHookRecord::RepairOverlays() {
  ReadBack({0, 0, 1, 1});
  for (const Rect& area : {cursor_.rectangle, VisibleOverlays()[0].bounds}) {
    if (!ReadBack(Intersection(area, screen_)))
      MarkDirty(area);
  }
  (void)FlushWithReadBack();
}

GopHookRecord::Overlays GopHookRecord::VisibleOverlays() const {
  auto ifVisible = [](const OverlayRecord& overlay) {
    return overlay.visible ? SurfaceOf(overlay) : Surface{};
  };
  return {ifVisible(keyboard_), ifVisible(cursor_)};
}

Result<Rect> GopHookRecord::OnScreen(size_t x, size_t y, const BltRequest& request) const {
  if (!FitsIn(x, request.width, screen_.Width()) || !FitsIn(y, request.height, screen_.Height()))
    return EFI_INVALID_PARAMETER;
  return Rect{static_cast<int32_t>(x), static_cast<int32_t>(y),
              static_cast<int32_t>(x + request.width), static_cast<int32_t>(y + request.height)};
}

void GopHookRecord::Fill(const Rect& area, Pixel colour) {
  const Surface shadow = Shadow();
  if (area.Width() == screen_.Width()) {
    std::fill_n(&shadow.At(area.left, area.top), int64_t{area.Width()} * area.Height(), colour);
    return;
  }
  std::fill_n(&shadow.At(area.left, area.top), area.Width(), colour);
  for (int32_t y = area.top + 1; y < area.bottom; ++y)
    memcpy(&shadow.At(area.left, y), &shadow.At(area.left, area.top), RowSize(area));
}

void GopHookRecord::CopyWithinShadow(const Rect& from, const Rect& to) {
  const Surface shadow = Shadow();
  // Whole rows are one block, which memmove copies whatever the overlap.
  if (to.Width() == screen_.Width()) {
    memmove(&shadow.At(to.left, to.top), &shadow.At(from.left, from.top),
            RowSize(to) * to.Height());
    return;
  }
  for (int32_t step = 0; step < to.Height(); ++step) {
    const int32_t row = to.top <= from.top ? step : to.Height() - 1 - step;
    memmove(&shadow.At(to.left, to.top + row), &shadow.At(from.left, from.top + row), RowSize(to));
  }
}

// Comparing, rather than being told, also catches the display engine putting in its own cursor.
void GopHookRecord::NoteOverlayChanges() {
  const Overlays overlays = VisibleOverlays();
  for (size_t i = 0; i < overlays.size(); ++i) {
    if (overlays[i].bounds != drawn_[i].bounds || overlays[i].pixels != drawn_[i].pixels) {
      MarkDirty(drawn_[i].bounds);
      MarkDirty(overlays[i].bounds);
    }
  }
}

EFI_STATUS GopHookRecord::Flush() {
  NoteOverlayChanges();
  drawn_ = VisibleOverlays();
  const Rect area = std::exchange(dirty_, {});
  const Rect rows = RowsToCompose(area);
  if (IsRectEmpty(rows))
    return Transfer(EfiBltBufferToVideo, Shadow(), area);

  Compose(rows);
  TRY(Transfer(EfiBltBufferToVideo, Shadow(), {area.left, area.top, area.right, rows.top}));
  TRY(Transfer(EfiBltBufferToVideo, Composed(), rows));
  return Transfer(EfiBltBufferToVideo, Shadow(), {area.left, rows.bottom, area.right, area.bottom});
}

// The rows above and below the overlays can go to the screen straight from the shadow.
Rect GopHookRecord::RowsToCompose(const Rect& area) const {
  Rect covered{};
  for (const Surface& overlay : drawn_)
    UnionRect(covered, covered, Intersection(overlay.bounds, area));
  if (IsRectEmpty(covered))
    return {};
  if (int64_t{area.Width()} * area.Height() <= SmallArea)
    return area;
  return {area.left, covered.top, area.right, covered.bottom};
}

void GopHookRecord::Compose(const Rect& area) {
  const Surface shadow = Shadow();
  const Surface composed = Composed();
  CopyRows(&composed.At(area.left, area.top), RowSize(screen_), &shadow.At(area.left, area.top),
           RowSize(screen_), RowSize(area), area.Height());

  for (const Surface& overlay : drawn_) {
    const Rect common = Intersection(overlay.bounds, area);
    for (int32_t y = common.top; y < common.bottom; ++y) {
      for (int32_t x = common.left; x < common.right; ++x) {
        Pixel& pixel = composed.At(x, y);
        BlendPixel(pixel, overlay.At(x, y));
        pixel.Reserved = OverlayMark;
      }
    }
  }
}

EFI_STATUS GopHookRecord::Transfer(EFI_GRAPHICS_OUTPUT_BLT_OPERATION operation,
                                   const Surface& surface, const Rect& area) const {
  if (IsRectEmpty(area))
    return EFI_SUCCESS;
  return saved_.Blt(&gop_, surface.pixels, operation, area.left, area.top, area.left, area.top,
                    area.Width(), area.Height(), RowSize(surface.bounds));
}

// Takes every pixel that is not as we left it into the shadow, and tells whether there was none.
bool GopHookRecord::ReadBack(const Rect& area) {
  const Surface screen{readBack_.data(), screen_};
  if (Failed(Transfer(EfiBltVideoToBltBuffer, screen, area)))
    return true;
  const Surface shadow = Shadow();
  const Surface composed = Composed();
  bool unchanged = true;
  for (int32_t y = area.top; y < area.bottom; ++y) {
    for (int32_t x = area.left; x < area.right; ++x) {
      const bool covered = PtInRect(drawn_[0].bounds, {x, y}) || PtInRect(drawn_[1].bounds, {x, y});
      if (screen.At(x, y) != (covered ? composed : shadow).At(x, y)) {
        shadow.At(x, y) = screen.At(x, y);
        unchanged = false;
      }
    }
  }
  return unchanged;
}

}  // namespace qyx::pointer
