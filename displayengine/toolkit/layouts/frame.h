// The root of a tree of controls: a top-level window with a back buffer. Make one with CreateFrame.
// The notifications of its controls come to its WindowProc.
#pragma once

#include <optional>

#include "displayengine/toolkit/controls/control.h"

namespace qyx::canvas {

class Frame : public Control {
 public:
  static const ClassRecord Class;

  ~Frame() override;

  LResult WindowProc(MessageId message, WParam wParam, LParam lParam) override;

  // The first control that got this name, or null. Quicker than FindChild.
  Control* FindControl(StringView name) const { return ownManager_->FindControlByName(name); }

  // Does now what the next paint would: afterwards every control has its rectangle.
  void UpdateLayout();

 protected:
  void OnInitialize() override;

 private:
  void OnPaint();
  void OnPositionChanged();
  void PaintInto(DeviceContext* context, const Rect& dirty);
  bool EnsureBackBuffer(DeviceContext* windowContext);
  void FreeBackBuffer();

  std::optional<PaintManager> ownManager_;
};

}  // namespace qyx::canvas
