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

Control* NextTabStop(Control& dialog, const Control& current) {
  Control* first = nullptr;
  Control* next = nullptr;
  bool passedCurrent = false;
  ForEachReachable(dialog, [&](Control& control) {
    if (control.IsTabStop() && first == nullptr)
      first = &control;
    if (control.IsTabStop() && passedCurrent && next == nullptr)
      next = &control;
    passedCurrent |= &control == &current;
  });
  return next != nullptr ? next : first;
}

}  // namespace qyx::canvas
