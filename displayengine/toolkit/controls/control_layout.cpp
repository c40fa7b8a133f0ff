// Where a control is, and how it measures and places its children.
#include "displayengine/toolkit/controls/control.h"
#include "displayengine/toolkit/drawing/window_system.h"

namespace qyx::canvas {

Rect Control::ScreenRect() const { return window_->rect; }

Rect Control::ClientRect() const {
  Rect rect{};
  WindowManager().GetClientRect(window_, &rect);
  return rect;
}

Rect Control::RectInParent() const {
  const Point origin = parent_ != nullptr ? parent_->ToScreen({0, 0}) : Point{0, 0};
  return Translated(ScreenRect(), -origin.x, -origin.y);
}

Point Control::ToScreen(Point clientPoint) const {
  WindowManager().ClientToScreen(window_, &clientPoint);
  return clientPoint;
}

Point Control::ToClient(Point screenPoint) const {
  WindowManager().ScreenToClient(window_, &screenPoint);
  return screenPoint;
}

Rect Control::InnerRect(Size scrollBars) const {
  const Rect client = ClientRect();
  const int32_t right = client.right - padding_.right - scrollBars.width;
  const int32_t bottom = client.bottom - padding_.bottom - scrollBars.height;
  return {std::min(padding_.left, right), std::min(padding_.top, bottom), right, bottom};
}

void Control::RequestLayout() {
  for (Control* control = this; control != nullptr; control = control->parent_)
    control->needsLayout_ = true;
  Invalidate();

  // A control that has not been placed yet makes nothing dirty, so ask for the paint outright.
  if (!std::exchange(paintManager_->needsLayout, true))
    WindowManager().PostMessage(paintManager_->rootWindow, msg::Paint, 0, 0);
}

Size Control::MeasureDesiredSize(Size available) {
  if (size_.width != WrapContent && size_.height != WrapContent)
    return size_;

  const Size inner{available.width - padding_.Horizontal(), available.height - padding_.Vertical()};
  Size content{};
  for (Control* child : children_) {
    if (!TakesRoom(*child))
      continue;
    const Size desired = child->MeasureDesiredSize(inner);
    content = {std::max(content.width, desired.width), std::max(content.height, desired.height)};
  }

  Size desired = size_;
  if (desired.width == WrapContent)
    desired.width = content.width + padding_.Horizontal();
  if (desired.height == WrapContent)
    desired.height = std::max(content.height + padding_.Vertical(), minHeight_);
  return desired;
}

void Control::SetControlRect(const Rect& rect) {
  if (const Rect current = RectInParent(); current != rect) {
    // The children move along, so only a new size concerns them.
    if (current.Width() != rect.Width() || current.Height() != rect.Height())
      needsLayout_ = true;
    WindowManager().MoveWindow(window_, rect.left, rect.top, rect.Width(), rect.Height(), true);
    Invalidate();
  }
  if (!children_.empty() && std::exchange(needsLayout_, false))
    PlaceChildren();
}

void Control::PlaceChildren() {
  const Rect inner = InnerRect();
  const Size room{inner.Width(), inner.Height()};
  for (Control* child : children_) {
    if (!child->IsVisible())
      continue;
    const Size size = OrAllOf(child->MeasureDesiredSize(room), room);
    const Point position = child->position_;
    child->SetControlRect(RectAt(
        {position.x != 0 ? position.x : inner.left, position.y != 0 ? position.y : inner.top},
        size));
  }
}

}  // namespace qyx::canvas
