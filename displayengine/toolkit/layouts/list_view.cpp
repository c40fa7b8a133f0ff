// A list's selection, its keys and pointer, and its grid.
#include "displayengine/toolkit/layouts/list_view.h"

#include "displayengine/toolkit/controls/direction.h"
#include "displayengine/toolkit/controls/scroll_bar.h"

namespace qyx::canvas {

using namespace std::string_view_literals;

constinit const ClassRecord ListView::Class =
    CreateClassRecord<ListView>(u"ListView", VerticalLayout::Class);

void ListView::OnInitialize() {
  VerticalLayout::OnInitialize();
  SetFocusable(true);
}

void ListView::OnDestroy() {
  CancelItemDrag();
  VerticalLayout::OnDestroy();
}

AttributeEffect ListView::OnAttribute(const Attribute& attribute) {
  using enum AttributeEffect;
  if (attribute.name == u"layout"sv)
    return Update(grid_, attribute.value == u"cellspnanning"sv, Layout);
  if (attribute.name == u"cellwidth"sv)
    return Update(cellGap_.width, attribute.AsUnsignedLength(), Layout);
  if (attribute.name == u"cellheight"sv)
    return Update(cellGap_.height, attribute.AsUnsignedLength(), Layout);
  if (attribute.name == u"moveitemsupport"sv)
    return Update(moveItems_, attribute.IsTrue(), None);
  return VerticalLayout::OnAttribute(attribute);
}

// --- Items and the selection

Control* ListView::ItemAt(int32_t index) const {
  return index >= 0 && index < ItemCount() ? Children()[index] : nullptr;
}

bool ListView::IsSelectable(const Control& item) {
  return !item.HasState(ControlState::DisabledItem) && item.IsVisible();
}

int32_t ListView::ItemAtPoint(Point point) const {
  if (!PtInRect(ClientRect(), point))
    return NoItem;
  const Point onScreen = ToScreen(point);
  return FindItem(0, Search::Forward, [onScreen](const Control& item) {
    return PtInRect(item.ScreenRect(), onScreen);
  });
}

int32_t ListView::FindItem(int32_t from, Search search, const ItemTest& matches) const {
  const int32_t step = search == Search::Forward ? 1 : -1;
  for (int32_t index = from; ItemAt(index) != nullptr; index += step) {
    if (ItemAt(index)->IsVisible() && matches(*ItemAt(index)))
      return index;
  }
  return NoItem;
}

void ListView::OnChildRemoved(size_t index) {
  CancelItemDrag();
  if (selection_ == static_cast<int32_t>(index))
    selection_ = NoItem;
  else if (selection_ > static_cast<int32_t>(index))
    --selection_;
}

// Only the items whose state changes are repainted, not the list.
void ListView::SetSelection(int32_t index, Search search) {
  const int32_t chosen = FindItem(index, search, IsSelectable);
  if (index >= 0 && chosen == NoItem)
    return;
  if (chosen != selection_)
    CancelItemDrag();

  if (Control* previous = SelectedItem(); previous != nullptr && chosen != selection_)
    previous->RemoveState(ControlState::Selected | ControlState::Focused);
  selection_ = chosen;

  Control* item = SelectedItem();
  if (item == nullptr)
    return;
  item->AddState(ControlState::Selected | (GetControlState() & ControlState::Focused));
  if (selectionChangedHook)
    selectionChangedHook(*this, *item, chosen);
  ScrollSelectionIntoView();
}

void ListView::SelectItem(int32_t index) {
  SetSelection(index);
  if (Control* item = ItemAt(index); item != nullptr && itemActivatedHook)
    itemActivatedHook(*this, *item, index);
}

int32_t ListView::FindItemInDirection(int32_t index, uint32_t virtualKey) const {
  if (ItemAt(index) == nullptr)
    return NoItem;
  const Rect origin = ItemAt(index)->ScreenRect();
  int32_t nearest = NoItem;
  int64_t nearestDistance = INT64_MAX;
  for (int32_t other = 0; other < ItemCount(); ++other) {
    const Rect candidate = ItemAt(other)->ScreenRect();
    const int64_t distance = SquaredDistance(origin, candidate);
    if (distance < nearestDistance && LiesTowards(virtualKey, origin, candidate) &&
        IsSelectable(*ItemAt(other))) {
      nearest = other;
      nearestDistance = distance;
    }
  }
  return nearest;
}

void ListView::SetControlState(uint32_t add, uint32_t remove) {
  if (Control* item = SelectedItem(); item != nullptr && ((add | remove) & ControlState::Focused))
    item->SetControlState(add & ControlState::Focused, remove & ControlState::Focused);
  VerticalLayout::SetControlState(add, remove);
}

// --- Keys and the pointer

void ListView::OnKeyDown(uint32_t virtualKey) {
  EndItemDrag();
  if (virtualKey == key::Enter)
    return OnEnter();
  if (virtualKey == key::PageUp)
    return PageUp();
  if (virtualKey == key::PageDown)
    return PageDown();

  if (IsArrowKey(virtualKey)) {
    if (ItemCount() == 0)
      return;
    if (const int32_t next = FindItemInDirection(selection_, virtualKey); next != NoItem)
      return SetSelection(next);
  }
  VerticalLayout::OnKeyDown(virtualKey);
}

void ListView::OnEnter() {
  // An item that was scrolled out of sight has lost the bit, and must not be activated unseen.
  if (const Control* item = SelectedItem(); item && item->HasState(ControlState::Selected))
    SelectItem(selection_);
  if (moveItems_) {
    SetSelection(NoItem);
    Notify(msg::ValueAccepted);
  }
}

void ListView::OnPointerDown(Point point) {
  EndItemDrag();
  const int32_t index = ItemAtPoint(point);
  if (index != NoItem && IsSelectable(*ItemAt(index))) {
    ItemAt(index)->AddState(ControlState::Held);
    SetSelection(index);
    if (moveItems_ && StartItemDrag(point))
      return;
  }
  VerticalLayout::OnPointerDown(point);
}

void ListView::OnPointerMove(Point point) {
  if (!HoldsCapture())
    EndItemDrag();
  if (drag_)
    return DragItem(point);

  const Control* hot = ItemAt(ItemAtPoint(point));
  // A press that has scrolled the list is no longer a press on an item.
  const uint32_t ended = DragScrolled() ? ControlState::Held : ControlState::None;
  for (Control* item : Children()) {
    const uint32_t wanted = item == hot ? ControlState::Hot : ControlState::None;
    const uint32_t add = wanted & ~item->GetControlState();
    const uint32_t remove = (ControlState::Hot | ended) & ~wanted & item->GetControlState();
    if (add != ControlState::None || remove != ControlState::None)
      item->SetControlState(add, remove);
  }
}

void ListView::OnPointerUp(Point point) {
  const int32_t index = ItemAtPoint(point);
  const bool activates = !moveItems_ && !DragScrolled() && HasState(ControlState::Captured) &&
                         index != NoItem && ItemAt(index)->HasState(ControlState::Held) &&
                         IsSelectable(*ItemAt(index));
  EndItemDrag();
  for (Control* item : Children()) {
    if ((item->GetControlState() & ControlState::Held) != 0)
      item->RemoveState(ControlState::Held);
  }
  VerticalLayout::OnPointerUp(point);
  if (activates)
    SelectItem(index);
}

// --- Placing

void ListView::SetControlRect(const Rect& rect) {
  VerticalLayout::SetControlRect(rect);
  Control* item = SelectedItem();
  if (item == nullptr)
    return;

  const Band band = BandOf(*item);
  const Band view = ViewBand();
  // An item taller than the list that spans it has neither edge in sight, and loses its look.
  const bool inSight = view.Holds(band.top) || view.Holds(band.bottom);
  if (inSight && !item->HasState(ControlState::Selected))
    item->AddState(ControlState::Selected);
  else if (!inSight && item->HasState(ControlState::Selected))
    item->RemoveState(ControlState::Selected);
}

void ListView::PlaceChildren() {
  PlaceItems();
  if (std::exchange(showSelectionWhenPlaced_, false)) {
    ScrollSelectionIntoView();
    if (ScrollOffset() != placedOffset_)
      PlaceItems();
  }
  // The layout has put the dragged item into its slot, but it is drawn where the pointer holds it.
  if (drag_) {
    drag_->slot = SelectedItem()->RectInParent();
    (void)PlaceDraggedItemAtPointer();
  }
}

void ListView::PlaceItems() {
  if (grid_)
    PlaceGrid();
  else
    VerticalLayout::PlaceChildren();
  placedOffset_ = ScrollOffset();
}

void ListView::PlaceGrid() {
  const Rect inner = InnerRect({ScrollBarRoom().width, 0});
  const int32_t offset = ScrollOffset();
  const int32_t contentHeight = PlaceCells(inner);
  if (ScrollBar* bar = VerticalScrollBar()) {
    bar->SetRange(contentHeight - inner.Height());
    if (ScrollOffset() != offset)
      PlaceCells(inner);
    PlaceVerticalScrollBar();
  }
}

// Answers the height of all rows.
int32_t ListView::PlaceCells(const Rect& inner) {
  const int32_t top = inner.top - ScrollOffset();
  Point next{inner.left, top};
  int32_t bottom = top;
  for (Control* item : Children()) {
    if (!TakesRoom(*item))
      continue;
    Size size = item->MeasureDesiredSize({inner.Width(), inner.Height()});
    if (size.width == 0 || size.height == 0)
      continue;
    size = {std::max(size.width, 0), std::max(size.height, 0)};

    // The first cell of a row wraps too, so a cell wider than the list leaves a gap above it.
    if (next.x + size.width > inner.right)
      next = {inner.left, Extend(next.y, size.height + cellGap_.height)};
    item->SetControlRect(RectAt(next, size));
    next.x = Extend(next.x, size.width + cellGap_.width);
    bottom = std::max(bottom, next.y + size.height);
  }
  return bottom - top;
}

}  // namespace qyx::canvas
