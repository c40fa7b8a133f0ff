#include "displayengine/setup/dialogs/tab_order.h"

namespace qyx::canvas {
namespace {

// Depth first, over what is visible and enabled. Nothing inside a tab stop counts.
void ForEachReachable(Control& parent, const auto& visit) {
  for (Control* child : parent.Children()) {
    if (!child->IsEnabledVisible())
      continue;
    visit(*child);
    if (!child->IsTabStop())
      ForEachReachable(*child, visit);
  }
}

// Unsigned, so that the controls without an order come last.
uint32_t OrderOf(const Control& control) { return static_cast<uint32_t>(control.TabOrder()); }

}  // namespace

Control* NextByTabOrder(Control& dialog, const Control& current) {
  // Counted from the current order and round the end, the next one is the nearest.
  const auto distance = [&current](const Control& stop) {
    return OrderOf(stop) - OrderOf(current);
  };
  Control* next = nullptr;
  ForEachReachable(dialog, [&](Control& control) {
    if (control.IsTabStop() && distance(control) != 0 &&
        (next == nullptr || distance(control) < distance(*next)))
      next = &control;
  });
  return next;
}

// One walk in markup order gives what a search from the current control's next sibling, then
// after each of its ancestors, then from the top finds: the first stop after the current control's
// place, or else the first of all. The walk looks for that place also in what is hidden or
// disabled, so that a control that has just gone away still leads on to its next sibling.
Control* NextTabStop(Control& dialog, Control& current) {
  Control* first = nullptr;
  Control* next = nullptr;
  bool passedCurrent = false;
  const auto walk = [&](this const auto& self, Control& parent, bool reachable) -> void {
    for (Control* child : parent.Children()) {
      if (child == &current) {
        // What lies inside the current control comes before its place ends.
        passedCurrent = true;
        continue;
      }
      const bool childReachable = reachable && child->IsEnabledVisible();
      if (childReachable && child->IsTabStop()) {
        first = first != nullptr ? first : child;
        if (passedCurrent && next == nullptr)
          next = child;
      } else {
        self(*child, childReachable);
      }
    }
  };
  walk(dialog, true);
  if (next == nullptr)
    next = first;
  // With nowhere to go the focus stays, and Tab is used up all the same.
  return next != nullptr || &current == &dialog ? next : &current;
}

}  // namespace qyx::canvas
