#include "board/windowmanager/screen.h"

#include "library/graphics/rectangle.h"

namespace qyx::windows {
namespace {

Size ResolutionOf(const EFI_GRAPHICS_OUTPUT_PROTOCOL& display) {
  if (!display.Mode || !display.Mode->Info)
    return {};
  return {static_cast<int32_t>(display.Mode->Info->HorizontalResolution),
          static_cast<int32_t>(display.Mode->Info->VerticalResolution)};
}

}  // namespace

EFI_STATUS Screen::AddDisplay(EFI_GRAPHICS_OUTPUT_PROTOCOL& display) {
  if (!displays_.Contains(&display))
    TRY(displays_.Append(&display));
  if (IsOpen()) {
    // A display that is larger than the picture gets a black margin.
    const Size size = ResolutionOf(display);
    EFI_GRAPHICS_OUTPUT_BLT_PIXEL black{};
    (void)display.Blt(&display, &black, EfiBltVideoFill, 0, 0, 0, 0,
                      static_cast<size_t>(size.width), static_cast<size_t>(size.height), 0);
    Send(display, BackBuffer().Bounds());
  }
  return EFI_SUCCESS;
}

EFI_STATUS Screen::RemoveDisplay(EFI_GRAPHICS_OUTPUT_PROTOCOL& display) {
  if (!displays_.Contains(&display))
    return EFI_NOT_FOUND;
  displays_.RemoveIf([&](auto* candidate) { return candidate == &display; });
  return EFI_SUCCESS;
}

EFI_STATUS Screen::Open() {
  if (displays_.empty())
    return EFI_NOT_READY;
  backBuffer_ = TRY(PixelBuffer::WithSize(ResolutionOf(*displays_.front())));
  texts.Clear();
  return EFI_SUCCESS;
}

void Screen::Close() { *this = {}; }

void Screen::MarkDirty(Rect area) {
  // The area swallows those that it overlaps, and the first one as well when there is no room.
  for (size_t index = 0; index < dirtyCount_;) {
    const bool full = dirtyCount_ == dirtyAreas_.size();
    if (full || !IsRectEmpty(Intersection(area, dirtyAreas_[index]))) {
      UnionRect(area, area, dirtyAreas_[index]);
      dirtyAreas_[index] = dirtyAreas_[--dirtyCount_];
      index = 0;
    } else {
      ++index;
    }
  }
  dirtyAreas_[dirtyCount_++] = area;
}

bool Screen::SendDirtyAreas() {
  const bool any = dirtyCount_ != 0;
  for (const Rect& area : std::span{dirtyAreas_}.first(std::exchange(dirtyCount_, 0))) {
    for (EFI_GRAPHICS_OUTPUT_PROTOCOL* display : displays_)
      Send(*display, area);
  }
  return any;
}

void Screen::Send(EFI_GRAPHICS_OUTPUT_PROTOCOL& display, const Rect& area) {
  const Surface picture = BackBuffer();
  const Size size = ResolutionOf(display);
  const Rect shown = Intersection(area, RectAt({}, size));
  if (IsRectEmpty(shown))
    return;
  const Point margin{std::max(size.width - picture.width, 0) / 2,
                     std::max(size.height - picture.height, 0) / 2};
  // A display that fails must not keep the picture from the others.
  (void)display.Blt(&display, reinterpret_cast<EFI_GRAPHICS_OUTPUT_BLT_PIXEL*>(picture.pixels),
                    EfiBltBufferToVideo, static_cast<size_t>(shown.left),
                    static_cast<size_t>(shown.top), static_cast<size_t>(margin.x) + shown.left,
                    static_cast<size_t>(margin.y) + shown.top, static_cast<size_t>(shown.Width()),
                    static_cast<size_t>(shown.Height()),
                    static_cast<size_t>(picture.width) * sizeof(Color));
}

}  // namespace qyx::windows
