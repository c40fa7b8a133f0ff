// Changing the order of a list's items, by call and by dragging. The dragged item is always the
// selected one.
#include "displayengine/toolkit/drawing/window_system.h"
#include "displayengine/toolkit/layouts/list_view.h"

namespace qyx::canvas {
namespace {

constexpr uintptr_t AutoScrollTimer = 1;
constexpr uint32_t AutoScrollMilliseconds = 50;
// The ticks between two steps when the pointer is one pixel outside the list.
constexpr int32_t SlowestAutoScroll = 90;

// 0 inside the list.
int32_t AutoScrollSpeedAt(int32_t y, const Rect& client) {
  if (y < client.top)
    return std::min(SlowestAutoScroll / (y - client.top), -1);
  if (y >= client.bottom)
    return std::max(SlowestAutoScroll / (y + 1 - client.bottom), 1);
  return 0;
}

}  // namespace

EFI_STATUS ListView::SwapItems(int32_t first, int32_t second) {
  Control* firstItem = ItemAt(first);
  Control* secondItem = ItemAt(second);
  if (firstItem == nullptr || secondItem == nullptr || first == second)
    return EFI_INVALID_PARAMETER;

  const Rect firstRect = firstItem->RectInParent();
  const Rect secondRect = secondItem->RectInParent();
  firstItem->SetControlRect(secondRect);
  secondItem->SetControlRect(firstRect);
  SwapChildren(first, second);
  if (selection_ == first || selection_ == second)
    selection_ = first + second - selection_;
  if (firstRect.Height() != secondRect.Height())
    RequestLayout();
  return EFI_SUCCESS;
}

bool ListView::StartItemDrag(Point point) {
  const Control* item = SelectedItem();
  const Control* handle = item != nullptr ? item->FindChild(u"SortIcon") : nullptr;
  if (handle == nullptr || !PtInRect(handle->ScreenRect(), ToScreen(point)))
    return false;
  const Rect slot = item->RectInParent();
  drag_ = ItemDrag{.slot = slot, .lastPoint = point, .grip = point.y - slot.top};
  WindowManager().SetCapture(GetWindow());
  return true;
}

void ListView::DragItem(Point point) {
  const Point lastPoint = std::exchange(drag_->lastPoint, point);
  const Rect client = ClientRect();
  Control& item = *SelectedItem();
  Rect rect = item.RectInParent();

  // Outside the list the items scroll past the dragged one. Back inside, they go on until the
  // pointer has found the dragged item again, which waits at the edge.
  if (const int32_t speed = AutoScrollSpeedAt(point.y, client); speed != 0)
    return SetAutoScrollSpeed(speed);
  const auto over = [&](int32_t y) { return y >= rect.top && y < rect.bottom; };
  if (drag_->autoScrollSpeed != 0 && !over(point.y))
    return;
  SetAutoScrollSpeed(0);

  const int32_t movement = point.y - lastPoint.y;
  if (grid_ || movement == 0 || !over(lastPoint.y) || rect.Height() > client.Height())
    return;
  OffsetRect(rect, 0, std::clamp(movement, client.top - rect.top, client.bottom - rect.bottom));

  // A quick move passes several items.
  const int32_t direction = movement < 0 ? -1 : 1;
  for (int32_t steps = ItemCount(); steps > 0; --steps) {
    if (direction * (rect.top - drag_->slot.top) <= rect.Height() / 2)
      break;
    if (Failed(MoveDraggedItem(movement < 0 ? key::Up : key::Down)))
      break;
  }
  if (drag_)
    item.SetControlRect(rect);
}

// Leaves the item in its new slot.
EFI_STATUS ListView::MoveDraggedItem(uint32_t arrowKey) {
  Control& item = *SelectedItem();
  item.SetControlRect(drag_->slot);
  const int32_t neighbour = FindItemInDirection(selection_, arrowKey);
  if (neighbour == NoItem)
    return EFI_NOT_FOUND;
  TRY(SwapItems(selection_, neighbour));
  drag_->slot = item.RectInParent();
  SetSelection(neighbour);
  // The hook may have ended the drag.
  return drag_ ? EFI_SUCCESS : EFI_ABORTED;
}

void ListView::SetAutoScrollSpeed(int32_t speed) {
  const bool wasRunning = std::exchange(drag_->autoScrollSpeed, speed) != 0;
  if (speed == 0) {
    WindowManager().KillTimer(GetWindow(), AutoScrollTimer);
  } else if (!wasRunning) {
    drag_->ticks = 0;
    WindowManager().SetTimer(GetWindow(), AutoScrollTimer, AutoScrollMilliseconds, nullptr);
  }
}

void ListView::OnTimer(uintptr_t id) {
  if (id != AutoScrollTimer || !drag_)
    return VerticalLayout::OnTimer(id);
  const int32_t speed = drag_->autoScrollSpeed;
  if (++drag_->ticks <= std::max(speed, -speed))
    return;
  drag_->ticks = 0;
  if (Failed(MoveDraggedItem(speed < 0 ? key::Up : key::Down)))  // At the end it stays.
    return;
  // Once the item has come back under a pointer that is in the list again, the drag goes on by
  // hand.
  const Rect rect = PlaceDraggedItemAtPointer();
  if (drag_->lastPoint.y >= rect.top && drag_->lastPoint.y < rect.bottom)
    SetAutoScrollSpeed(0);
}

// Where the pointer holds it, but never outside the list. Answers its new place.
Rect ListView::PlaceDraggedItemAtPointer() {
  Control& item = *SelectedItem();
  const Rect client = ClientRect();
  const Rect rect = item.RectInParent();
  if (grid_ || rect.Height() > client.Height())
    return rect;
  const int32_t top =
      std::clamp(drag_->lastPoint.y - drag_->grip, client.top, client.bottom - rect.Height());
  const Rect placed = Translated(rect, 0, top - rect.top);
  item.SetControlRect(placed);
  return placed;
}

void ListView::EndItemDrag() {
  if (drag_)
    SelectedItem()->SetControlRect(drag_->slot);
  CancelItemDrag();
}

// For when the item is gone or no longer selected. The next layout puts everything in its place.
void ListView::CancelItemDrag() {
  if (!drag_)
    return;
  SetAutoScrollSpeed(0);
  drag_.reset();
  RequestLayout();
}

void ListView::PaintLayer(Layer layer, const Rect& dirty) {
  VerticalLayout::PaintLayer(layer, dirty);
  // The dragged item lies over the others.
  if (layer == Layer::Compose && drag_)
    SelectedItem()->PaintLayer(Layer::Compose, Intersection(dirty, PaintRect()));
}

}  // namespace qyx::canvas
