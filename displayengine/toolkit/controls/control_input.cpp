// What every control does with the focus, the keys and the pointer.
#include "displayengine/toolkit/controls/control.h"
#include "displayengine/toolkit/controls/direction.h"
#include "displayengine/toolkit/controls/scroll_bar.h"
#include "displayengine/toolkit/drawing/window_system.h"

namespace qyx::canvas {
namespace {

// How far the pointer must move to scroll the content by a step.
constexpr int32_t DragThreshold = 4;
// How far it may stray before a press on an item becomes a drag of what the item lies in.
constexpr int32_t PressTolerance = 10;

bool IsWithin(int32_t distance, int32_t limit) { return distance >= -limit && distance <= limit; }

bool CanBeReached(uint32_t arrowKey, const Rect& origin, const Rect& candidate) {
  const bool vertical = arrowKey == key::Up || arrowKey == key::Down;
  const bool sharesColumn = candidate.right > origin.left && candidate.left < origin.right;
  return LiesTowards(arrowKey, origin, candidate) && (!vertical || sharesColumn);
}

}  // namespace

void Control::OnFocusGained() { AddState(ControlState::Focused); }

void Control::OnFocusLost() { RemoveState(ControlState::Focused); }

// A firmware keyboard reports no release, so going down does it all.
void Control::OnKeyDown(uint32_t virtualKey) {
  if (virtualKey == key::Enter && enterClicks_ && window_->hidden == 0)
    AddState(ControlState::Pressed);
  ActOnKey(virtualKey);
}

void Control::OnKeyUp(uint32_t virtualKey) { ActOnKey(virtualKey); }

void Control::ActOnKey(uint32_t virtualKey) {
  if (IsArrowKey(virtualKey)) {
    if (Control* neighbour = FindNeighbour(virtualKey))
      neighbour->Focus();
  } else if (virtualKey == key::Enter && enterClicks_ && window_->hidden == 0 &&
             HasState(ControlState::Pressed)) {
    RemoveState(ControlState::Pressed);
    Click();
  }
}

Control* Control::FindNeighbour(uint32_t arrowKey) const {
  if (parent_ == nullptr)
    return nullptr;
  const Rect origin = ScreenRect();
  Control* nearest = nullptr;
  int64_t nearestDistance = INT64_MAX;
  for (Control* sibling : parent_->children_) {
    const Rect candidate = sibling->ScreenRect();
    if (sibling == this || sibling->window_->hidden != 0 || !sibling->IsFocusable() ||
        !CanBeReached(arrowKey, origin, candidate))
      continue;
    if (const int64_t distance = SquaredDistance(origin, candidate); distance < nearestDistance) {
      nearest = sibling;
      nearestDistance = distance;
    }
  }
  return nearest;
}

void Control::OnPointerDown(Point point) {
  pressPoint_ = ToScreen(point);
  dragging_ = HasScrollBar();
  if (dragging_ || !IsDisabled())
    WindowManager().SetCapture(window_);
  if (!IsDisabled())
    AddState(ControlState::Held);
  if (!dragging_ && HasScrollableAncestor())
    AddState(ControlState::DragCandidate);
}

void Control::OnScreenPointerMove(Point point) {
  if (!dragging_ && !HasState(ControlState::DragCandidate))
    return;
  // A dialog that opens takes the capture away without a word.
  if (!HoldsCapture() && !IsDisabled())
    return ReleasePointer();

  if (dragging_)
    DragContent(point);
  else if (!PtInRect(ScreenRect(), point) || !IsWithin(point.y - pressPoint_.y, PressTolerance))
    HandDragToParent(point);
}

void Control::DragContent(Point point) {
  const int32_t distance = pressPoint_.y - point.y;
  if (IsWithin(distance, DragThreshold - 1))
    return;
  pressPoint_ = point;
  if (verticalBar_ == nullptr || (distance < 0 && scrollOffset_ <= 0))
    return;
  verticalBar_->SetScrollPosition((distance + scrollOffset_) / verticalBar_->LineSize());
  dragScrolled_ = true;
}

// The parent sees the press and the move as if they had been its own.
void Control::HandDragToParent(Point point) {
  RemoveState(ControlState::Held | ControlState::DragCandidate);
  if (parent_ == nullptr)
    return;
  WindowManagerProtocol& windows = WindowManager();
  Window* parentWindow = parent_->window_;
  const Point press = parent_->ToClient(pressPoint_);
  windows.SetCapture(parentWindow);
  windows.SendMessage(parentWindow, msg::PointerDown, LeftButtonHeld, PointParam(press));
  windows.SendMessage(parentWindow, msg::ScreenPointerMove, LeftButtonHeld, PointParam(point));
}

void Control::OnPointerUp(Point /*point*/) { ReleasePointer(); }

void Control::OnPointerLeft() {
  // A disabled control is a drag candidate without the capture.
  if (dragging_ || HoldsCapture() || HasState(ControlState::DragCandidate))
    ReleasePointer();
}

void Control::ReleasePointer() {
  dragging_ = false;
  dragScrolled_ = false;
  if (HoldsCapture())
    WindowManager().ReleaseCapture();
  RemoveState(ControlState::Held | ControlState::DragCandidate);
}

bool Control::HoldsCapture() const { return WindowManager().GetCapture() == window_; }

bool Control::HasScrollableAncestor() const {
  return parent_ != nullptr && (parent_->HasScrollBar() || parent_->HasScrollableAncestor());
}

}  // namespace qyx::canvas
