#include "displayengine/toolkit/drawing/text.h"

#include "displayengine/toolkit/drawing/image_drawing.h"
#include "displayengine/toolkit/drawing/text_layout.h"
#include "displayengine/toolkit/drawing/window_system.h"
#include "library/graphics/rectangle.h"
#include "platform/runtime/guard.h"

namespace qyx::canvas {
namespace {

// What callers give as the edge of a rectangle that is to hold any text.
constexpr int32_t Unlimited = 9999;

class MeasuringContext : Pinned {
 public:
  MeasuringContext() : context_(WindowManager().CreateCompatibleDC(nullptr)) {}
  ~MeasuringContext() { WindowManager().DeleteDC(context_); }

  // Null without memory.
  DeviceContext* Get() const { return context_; }

 private:
  DeviceContext* context_;
};

Rect Measure(DeviceContext* context, int32_t fontSize, Rect rect, StringView text, uint32_t flags) {
  constexpr int32_t RoomForLeftOverText = 3;
  const TextEnd end = LayOutText(context, fontSize, rect, text, flags | TextFlag::MeasureOnly);
  const bool needsRoom = rect.right >= Unlimited && end.textLeftOver;
  rect.right = end.position.x + (needsRoom ? RoomForLeftOverText : 0);
  rect.bottom = end.position.y + end.lineHeight;
  return rect;
}

void AlignSingleLine(DeviceContext* context, int32_t fontSize, Rect& rect, StringView text,
                     uint32_t flags) {
  constexpr uint32_t Alignments =
      TextFlag::Center | TextFlag::Right | TextFlag::VerticalCenter | TextFlag::Bottom;
  if (!(flags & TextFlag::SingleLine) || !(flags & Alignments))
    return;

  const Rect line = Measure(context, fontSize, rect, text, flags);
  const int32_t freeWidth = std::max(rect.Width() - line.Width(), 0);
  if (flags & TextFlag::VerticalCenter) {
    rect.top += (rect.Height() - line.Height()) / 2;
    rect.bottom = rect.top + line.Height();
  }
  if (flags & TextFlag::Center)
    OffsetRect(rect, freeWidth / 2, 0);
  if (flags & TextFlag::Right)
    rect.left += freeWidth;
  if (flags & TextFlag::Bottom)
    rect.top = rect.bottom - line.Height();
}

}  // namespace

int32_t DrawTextEx(DeviceContext* context, int32_t fontSize, Rect& rect, StringView text,
                   Color textColor, Color background, uint32_t flags) {
  if (IsRectEmpty(rect))
    return 0;
  if (flags & TextFlag::MeasureOnly) {
    std::optional<MeasuringContext> temporary;
    if (context == nullptr)
      context = temporary.emplace().Get();
    if (context == nullptr)
      return 0;
    rect = Measure(context, fontSize, rect, text, flags);
    return rect.right;
  }
  if (context == nullptr)
    return 0;

  AlignSingleLine(context, fontSize, rect, text, flags);
  WindowManager().SetBkMode(context, BackgroundMode::Transparent);
  WindowManager().SetTextColor(context, textColor);
  if (background != 0)
    FillRectColor(context, rect, background);
  const Point end = LayOutText(context, fontSize, rect, text, flags).position;
  return end.y != 0 ? rect.right : end.x;
}

Result<String> EllipsisText(DeviceContext* context, StringView text, int32_t width) {
  constexpr StringView Dots = u"...";
  if (text.size() <= 2 || width <= 2)
    return EFI_NOT_FOUND;

  int32_t extent = TextWidth(context, text) + TextWidth(context, Dots);
  for (; extent > width && !text.empty(); text.remove_suffix(1))
    extent -= TextWidth(context, text.substr(text.size() - 1));
  if (extent == 0 || extent > width)
    return EFI_NOT_FOUND;

  String shortened = TRY(String::From(text));
  TRY(shortened.Append(Dots));
  return shortened;
}

int32_t TextWidth(DeviceContext* context, StringView text) {
  Size size{};
  WindowManager().GetTextExtentPoint32(context, text.data(), static_cast<int32_t>(text.size()),
                                       &size);
  return size.width;
}

Size TextExtent(int32_t fontSize, StringView text) {
  const MeasuringContext context;
  Size size{};
  if (context.Get() != nullptr) {
    context.Get()->font->height = fontSize;
    WindowManager().GetTextExtentPoint32(context.Get(), text.data(),
                                         static_cast<int32_t>(text.size()), &size);
  }
  return size;
}

}  // namespace qyx::canvas
