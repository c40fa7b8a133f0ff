#include "displayengine/toolkit/controls/scroll_bar.h"

#include "displayengine/toolkit/drawing/window_system.h"
#include "displayengine/toolkit/markup/markup_loader.h"
#include "displayengine/toolkit/templates.h"

namespace qyx::canvas {

using namespace std::string_view_literals;

namespace {

constexpr int32_t VerticalBarWidth = 10;
constexpr int32_t HorizontalBarHeight = 20;
constexpr int32_t MinThumbLength = 26;

constexpr uintptr_t RepeatTimer = 1;
constexpr uint32_t RepeatMilliseconds = 50;
constexpr uint64_t TicksBeforeRepeat = 4;

}  // namespace

constinit const ClassRecord ScrollBar::Class =
    CreateClassRecord<ScrollBar>(u"ScrollBar", Control::Class);

void ScrollBar::OnInitialize() {
  Control::OnInitialize();
  if (Control* parts = LoadBuiltInMarkup(ScrollBarMarkup, *this))
    parts->SetPointerTransparent(true);
}

void ScrollBar::OnDestroy() {
  WindowManager().KillTimer(GetWindow(), RepeatTimer);
  Control::OnDestroy();
}

AttributeEffect ScrollBar::OnAttribute(const Attribute& attribute) {
  if (attribute.name == u"thumb"sv || attribute.name == u"track"sv) {
    ApplyAttributeList(FindChild(attribute.name), attribute.value);
  } else if (attribute.name == u"hor"sv) {
    SetHorizontal(attribute.IsTrue());
  } else if (attribute.name == u"displayscrollbar"sv) {
    // Showing the bar again keeps a size that was set; only a bar without one gets the default.
    if (attribute.IsTrue()) {
      SetHorizontal(horizontal_);
    } else {
      SetWidth(0);
      SetHeight(0);
    }
  } else {
    return Control::OnAttribute(attribute);
  }
  return AttributeEffect::Repaint;
}

void ScrollBar::SetHorizontal(bool horizontal) {
  horizontal_ = horizontal;
  if (horizontal && Height() == 0) {
    SetWidth(0);
    SetHeight(HorizontalBarHeight);
  } else if (!horizontal && Width() == 0) {
    SetWidth(VerticalBarWidth);
    SetHeight(0);
  }
}

Control* ScrollBar::Owner() const {
  Control* parent = GetParent();
  return parent->VerticalScrollBar() == this || parent->HorizontalScrollBar() == this ? parent
                                                                                      : nullptr;
}

void ScrollBar::SetRange(int32_t range) {
  range_ = std::max(range, 0);
  if (Control* owner = Owner())
    owner->scrollOffset_ = std::min(owner->scrollOffset_, range_);
}

void ScrollBar::SetControlRect(const Rect& rect) {
  // A bar that is no longer than the shortest thumb has no travel: its one line is the whole range.
  const int32_t maxTravel = rect.Height() - MinThumbLength;
  lineSize_ = (maxTravel > 0 ? range_ / maxTravel : range_) + 1;
  lastPosition_ = range_ / lineSize_;
  // The content stays where it is when the line size changes.
  if (const Control* owner = Owner())
    scrollPosition_ = owner->scrollOffset_ / lineSize_;
  scrollPosition_ = std::min(scrollPosition_, lastPosition_);

  thumb_ = RectAt({0, scrollPosition_}, {rect.Width(), rect.Height() - lastPosition_});
  if (Control* thumb = FindChild(u"thumb"))
    thumb->SetPosition(thumb_);
  SetVisible(lastPosition_ > 0);
  Control::SetControlRect(rect);
}

void ScrollBar::SetScrollPosition(int32_t position) {
  position = std::max(position, 0);
  const int32_t offset = position > lastPosition_ ? range_ : position * lineSize_;
  scrollPosition_ = std::min(position, lastPosition_);

  Control* owner = Owner();
  if (owner == nullptr) {
    RequestLayout();
  } else if (owner->scrollOffset_ != offset) {
    owner->scrollOffset_ = offset;
    owner->RequestLayout();
  }
}

// The track and the thumb do all the painting.
void ScrollBar::PaintLayer(Layer layer, const Rect& dirty) {
  if (layer == Layer::Compose)
    Control::PaintLayer(layer, dirty);
}

void ScrollBar::OnPointerDown(Point point) {
  if (range_ == 0)
    return;
  draggingThumb_ = PtInRect(thumb_, point);
  if (draggingThumb_) {
    AddState(ControlState::Held);
    dragStart_ = ToScreen(point);
    dragStartPosition_ = scrollPosition_;
  } else {
    StepTowards(point);
  }

  if (!HoldsCapture()) {
    WindowManager().SetCapture(GetWindow());
    repeatTicks_ = 0;
    WindowManager().SetTimer(GetWindow(), RepeatTimer, RepeatMilliseconds, nullptr);
  }
}

void ScrollBar::StepTowards(Point point) {
  if (point.y < thumb_.top)
    SetScrollPosition(scrollPosition_ - lineSize_);
  else if (point.y >= thumb_.bottom)
    SetScrollPosition(scrollPosition_ + lineSize_);
}

void ScrollBar::OnTimer(uintptr_t id) {
  if (id != RepeatTimer)
    return;
  // A dialog that opens takes the capture away without a word.
  if (!HoldsCapture())
    return EndPress();
  if (++repeatTicks_ <= TicksBeforeRepeat || draggingThumb_)
    return;
  if (Point point{}; WindowManager().GetCursorPos(&point))
    StepTowards(ToClient(point));
}

void ScrollBar::DragThumb(Point screenPoint) {
  if (!draggingThumb_ || range_ == 0)
    return;
  int64_t step = screenPoint.y - dragStart_.y;
  if (horizontal_) {
    const int32_t travel = ClientRect().Width() - thumb_.Width() - 2 * Height();
    step = travel > 0 ? int64_t{range_} * (screenPoint.x - dragStart_.x) / travel : 0;
  }
  SetScrollPosition(
      static_cast<int32_t>(std::clamp<int64_t>(dragStartPosition_ + step, 0, MaxExtent)));
}

void ScrollBar::EndPress() {
  draggingThumb_ = false;
  WindowManager().KillTimer(GetWindow(), RepeatTimer);
  ReleasePointer();
}

void ScrollBar::OnPointerEntered() { AddState(ControlState::Hot); }

void ScrollBar::OnPointerLeft() {
  EndPress();
  RemoveState(ControlState::Hot);
}

}  // namespace qyx::canvas
