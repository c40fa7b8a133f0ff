// What the controls of one top-level window share.
#pragma once

#include <string_view>

#include "displayengine/toolkit/drawing/text.h"
#include "include/window_manager.h"
#include "platform/runtime/string.h"
#include "platform/runtime/vector.h"

namespace qyx::canvas {

class Control;

// Paint coordinates are the client coordinates of the root window. The frame that owns the manager
// makes and frees the back buffer, and keeps the public fields up to date.
class PaintManager {
 public:
  explicit PaintManager(Window* frameWindow);

  // False when the name is taken (its first control keeps it), or without memory.
  bool AddNamedControl(std::u16string_view name, Control& control);
  // False when there is no such name.
  bool RemoveNamedControl(std::u16string_view name);
  void ClearNamedControls();
  Control* FindControlByName(std::u16string_view name) const;

  // The rectangle of a control's window in paint coordinates.
  Rect MapToPaint(Window* window) const;
  // Moves a control's window to a rectangle in paint coordinates that includes its far edges.
  void MoveControl(Window* window, const Rect& rect) const;

  // Answers the previous size.
  int32_t SetFontSize(int32_t size);
  int32_t GetFontSize() const { return fontSize_; }

  Window* rootWindow;
  void* instance;
  // Where the controls draw: the back buffer, or the window itself without double buffering.
  DeviceContext* drawingContext = nullptr;
  DeviceContext* backBufferContext = nullptr;
  bool doubleBuffered = true;
  // What the back buffer's context held before its own bitmap was selected.
  GraphicsObject* originalBitmap = nullptr;
  // Receives the controls' notifications.
  Window* notifyWindow;
  bool needsLayout = true;

 private:
  struct NamedEntry {
    String name;
    Control* control;
  };

  const NamedEntry* FindNamedEntry(std::u16string_view name) const;

  int32_t fontSize_ = DefaultFontSize;
  Vector<NamedEntry> names_;
};

}  // namespace qyx::canvas
