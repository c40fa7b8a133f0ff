#include "displayengine/toolkit/drawing/paint_manager.h"

#include "displayengine/toolkit/drawing/window_system.h"
#include "library/graphics/rectangle.h"
#include "platform/runtime/bits.h"

namespace qyx::canvas {

PaintManager::PaintManager(Window* frameWindow)
    : rootWindow(frameWindow),
      instance(PointerTo(static_cast<uint64_t>(
          WindowManager().GetWindowLongPtr(frameWindow, WindowLong::Instance)))),
      notifyWindow(frameWindow) {}

const PaintManager::NamedEntry* PaintManager::FindNamedEntry(StringView name) const {
  for (const NamedEntry& entry : names_) {
    if (entry.name == name)
      return &entry;
  }
  return nullptr;
}

bool PaintManager::AddNamedControl(StringView name, Control& control) {
  if (FindNamedEntry(name) != nullptr)
    return false;
  auto copy = String::From(name);
  return copy && Succeeded(names_.Append({*std::move(copy), &control}));
}

bool PaintManager::RemoveNamedControl(StringView name) {
  const NamedEntry* entry = FindNamedEntry(name);
  if (entry == nullptr)
    return false;
  names_.Remove(static_cast<size_t>(entry - names_.data()));
  return true;
}

void PaintManager::ClearNamedControls() { names_.Clear(); }

Control* PaintManager::FindControlByName(StringView name) const {
  const NamedEntry* entry = FindNamedEntry(name);
  return entry != nullptr ? entry->control : nullptr;
}

Rect PaintManager::MapToPaint(Window* window) const {
  return Translated(window->rect, -rootWindow->rect.left, -rootWindow->rect.top);
}

void PaintManager::MoveControl(Window* window, const Rect& rect) const {
  Point topLeft = rect.TopLeft();
  WindowManager().MapWindowPoints(rootWindow, window->parent, &topLeft, 1);
  WindowManager().MoveWindow(window, topLeft.x, topLeft.y, rect.Width() + 1, rect.Height() + 1,
                             true);
}

int32_t PaintManager::SetFontSize(int32_t size) { return std::exchange(fontSize_, size); }

}  // namespace qyx::canvas
