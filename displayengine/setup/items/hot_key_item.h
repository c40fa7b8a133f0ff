// One entry of the hot-key bar: the keys of a group, and what they do. A click notifies
// msg::Clicked.
#pragma once

#include "displayengine/toolkit/controls/control.h"
#include "include/hot_key.h"

namespace qyx::canvas {

class HotkeyItem : public Control {
 public:
  static const ClassRecord Class;

  // EFI_OUT_OF_RESOURCES also for an eleventh key.
  EFI_STATUS AddEntry(const HotKeyEntry& entry);

  // The key whose mark was clicked, or the first for a click beside the marks. It has no texts.
  const HotKeyEntry& ClickedEntry() const { return clicked_; }

 protected:
  void OnInitialize() override;
  void OnPointerUp(Point point) override;

 private:
  struct Key {
    HotKeyEntry entry;
    const Control* mark;
  };

  Vector<Key> keys_;
  HotKeyEntry clicked_{};
};

}  // namespace qyx::canvas
