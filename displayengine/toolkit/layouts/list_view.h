// A column or a grid of items, one of which is selected. With "moveitemsupport" an item can be
// dragged to another place by its child "SortIcon", and Enter notifies msg::ValueAccepted.
#pragma once

#include <optional>

#include "displayengine/toolkit/layouts/linear_layout.h"

namespace qyx::canvas {

class ListView : public VerticalLayout {
 public:
  static const ClassRecord Class;
  static constexpr int32_t NoItem = -1;

  // Where to look when the item at an index cannot be selected.
  enum class Search : uint8_t { Forward, Backward };

  using ItemHook = Callback<void(ListView& list, Control& item, int32_t index)>;
  ItemHook itemActivatedHook;
  ItemHook selectionChangedHook;

  int32_t ItemCount() const { return static_cast<int32_t>(Children().size()); }
  // Null when there is no such item.
  Control* ItemAt(int32_t index) const;

  int32_t GetSelection() const { return selection_; }
  Control* SelectedItem() const { return ItemAt(selection_); }

  // Selects the item and scrolls it into view. A negative index clears the selection.
  void SetSelection(int32_t index, Search search = Search::Forward);
  // Selects the item and activates it.
  void SelectItem(int32_t index);

  // The nearest selectable item on an arrow key's side of another, or NoItem.
  virtual int32_t FindItemInDirection(int32_t index, uint32_t virtualKey) const;
  // The selection keeps its item.
  EFI_STATUS SwapItems(int32_t first, int32_t second);

  void SetControlState(uint32_t add, uint32_t remove) override;
  void SetControlRect(const Rect& rect) override;
  void PaintLayer(Layer layer, const Rect& dirty) override;

 protected:
  void OnInitialize() override;
  void OnDestroy() override;
  AttributeEffect OnAttribute(const Attribute& attribute) override;
  void OnKeyDown(uint32_t virtualKey) override;
  void OnKeyUp(uint32_t /*virtualKey*/) override {}
  void OnTimer(uintptr_t id) override;
  bool TakesPointer() const override { return true; }
  void OnPointerDown(Point point) override;
  void OnPointerMove(Point point) override;
  void OnPointerUp(Point point) override;
  void PlaceChildren() override;
  void OnChildRemoved(size_t index) override;

 private:
  // A stretch of the content, in pixels from its top whatever the scroll offset.
  struct Band {
    int32_t top;
    int32_t bottom;

    bool Holds(int32_t y) const { return y >= top && y <= bottom; }
    bool Holds(Band other) const { return Holds(other.top) && Holds(other.bottom); }
  };

  // All in client coordinates.
  struct ItemDrag {
    Rect slot;  // Where the item belongs.
    Point lastPoint;
    int32_t grip = 0;             // How far below the item's top the pointer took hold of it.
    int32_t autoScrollSpeed = 0;  // Ticks to wait between steps; negative is up, 0 is off.
    int32_t ticks = 0;
  };

  using ItemTest = Callback<bool(const Control& item)>;

  static bool IsSelectable(const Control& item);
  // The first visible item from `from` on that passes the test, or NoItem.
  int32_t FindItem(int32_t from, Search search, const ItemTest& matches) const;
  int32_t ItemAtPoint(Point point) const;
  void OnEnter();
  void PlaceItems();
  void PlaceGrid();
  int32_t PlaceCells(const Rect& inner);

  // list_view_scrolling.cpp
  Band BandOf(const Control& item) const;
  Band ViewBand() const;
  void ScrollSelectionIntoView();
  void PageUp();
  void PageDown();
  void ShowPage(int32_t top, Search search);

  // list_view_reordering.cpp
  bool StartItemDrag(Point point);
  void DragItem(Point point);
  void SetAutoScrollSpeed(int32_t speed);
  EFI_STATUS MoveDraggedItem(uint32_t arrowKey);
  Rect PlaceDraggedItemAtPointer();
  void EndItemDrag();
  void CancelItemDrag();

  int32_t selection_ = NoItem;
  bool grid_ = false;
  Size cellGap_{};
  bool moveItems_ = false;
  std::optional<ItemDrag> drag_;

  int32_t placedOffset_ = 0;  // The scroll offset at which the items were last placed.
  bool showSelectionWhenPlaced_ = false;
};

}  // namespace qyx::canvas
