// Keeping a list's selection in view, and moving it by pages.
#include "displayengine/toolkit/controls/scroll_bar.h"
#include "displayengine/toolkit/layouts/list_view.h"

namespace qyx::canvas {

// The windows follow a new scroll offset only at the next layout, hence placedOffset_.
ListView::Band ListView::BandOf(const Control& item) const {
  const Rect rect = item.RectInParent();
  return {rect.top + placedOffset_, rect.bottom + placedOffset_};
}

ListView::Band ListView::ViewBand() const {
  return {ScrollOffset(), ScrollOffset() + ClientRect().Height()};
}

void ListView::ScrollSelectionIntoView() {
  ScrollBar* bar = VerticalScrollBar();
  const Control* item = SelectedItem();
  if (bar == nullptr || item == nullptr)
    return;
  if (IsRectEmpty(item->ScreenRect())) {
    // A new item has no place yet. A list that is refilled while scrolled stays where it is.
    showSelectionWhenPlaced_ = ScrollOffset() == 0;
    return;
  }

  const Band band = BandOf(*item);
  const Band view = ViewBand();
  const int32_t lineSize = bar->LineSize();
  if (band.top < view.top) {
    bar->SetScrollPosition(band.top / lineSize);
  } else if (band.bottom > view.bottom) {
    // Rounded up, so that the item's last pixels show too.
    const int32_t offset = view.top + band.bottom - view.bottom;
    bar->SetScrollPosition((offset + lineSize - 1) / lineSize);
  }
}

void ListView::PageUp() {
  const int32_t first = FindItem(0, Search::Forward, [](const Control&) { return true; });
  if (VerticalScrollBar() == nullptr || first == NoItem)
    return;
  const Band view = ViewBand();

  const int32_t topmost = FindItem(0, Search::Forward, [&](const Control& item) {
    return IsSelectable(item) && view.Holds(BandOf(item).top);
  });
  if (topmost != NoItem && topmost < selection_)
    return SetSelection(topmost);
  if (BandOf(*ItemAt(first)).top >= view.top)
    return;

  // The first item in view becomes the last, and the new page starts with a whole item.
  const int32_t edge = FindItem(
      0, Search::Forward, [&](const Control& item) { return BandOf(item).bottom >= view.top; });
  if (edge == NoItem)
    return;
  const Band edgeBand = BandOf(*ItemAt(edge));
  const int32_t limit = std::min(edgeBand.bottom - ClientRect().Height(), edgeBand.top);
  const int32_t start =
      FindItem(0, Search::Forward, [&](const Control& item) { return BandOf(item).top >= limit; });
  ShowPage(start == first ? 0 : BandOf(*ItemAt(start)).top, Search::Forward);
}

void ListView::PageDown() {
  const int32_t end = ItemCount() - 1;
  const int32_t last = FindItem(end, Search::Backward, [](const Control&) { return true; });
  if (VerticalScrollBar() == nullptr || last == NoItem)
    return;
  const Band view = ViewBand();

  const int32_t lowest = FindItem(end, Search::Backward, [&](const Control& item) {
    return IsSelectable(item) && view.Holds(BandOf(item).bottom);
  });
  if (lowest > selection_)
    return SetSelection(lowest);
  if (BandOf(*ItemAt(last)).bottom <= view.bottom)
    return;

  // The new page starts below the last item that ends in view.
  const int32_t edge = FindItem(end, Search::Backward, [&](const Control& item) {
    return BandOf(item).bottom > view.top && BandOf(item).bottom <= view.bottom;
  });
  ShowPage(edge != NoItem ? BandOf(*ItemAt(edge)).bottom : view.bottom, Search::Backward);
}

// Scrolls there, and selects the first item that the search finds wholly on the new page.
void ListView::ShowPage(int32_t top, Search search) {
  ScrollBar& bar = *VerticalScrollBar();
  bar.SetScrollPosition(top / bar.LineSize());

  const Band page{top, top + ClientRect().Height()};
  const int32_t index =
      FindItem(search == Search::Forward ? 0 : ItemCount() - 1, search,
               [&](const Control& item) { return IsSelectable(item) && page.Holds(BandOf(item)); });
  if (index != NoItem && index != selection_)
    SetSelection(index);
}

}  // namespace qyx::canvas
