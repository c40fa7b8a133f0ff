// Shows one entry of a list. Its arrows, the keys and a vertical drag choose another.
#pragma once

#include <optional>

#include "displayengine/toolkit/controls/control.h"

namespace qyx::canvas {

class NumberPicker : public Control {
 public:
  static const ClassRecord Class;
  static constexpr int32_t NoIndex = -1;

  // Runs when the user has chosen another entry.
  Callback<void(NumberPicker& picker, int32_t index)> valueChangedHook;
  // The point is on the screen.
  Callback<void(NumberPicker& picker, Point point)> pressHook;

  void SetList(Vector<String> list);
  int32_t Count() const { return static_cast<int32_t>(list_.size()); }

  int32_t CurrentIndex() const { return index_; }
  // With an index outside the list the picker shows nothing.
  void SetCurrentIndex(int32_t index);
  // EFI_INVALID_PARAMETER for an index outside the list.
  EFI_STATUS SetPickerIndex(int32_t index);

  // Whether the last entry leads on to the first. It does at first.
  void SetWrap(bool wrap);

  void SetControlState(uint32_t add, uint32_t remove) override;

 protected:
  void OnInitialize() override;
  AttributeEffect OnAttribute(const Attribute& attribute) override;
  void OnKeyDown(uint32_t virtualKey) override;
  void OnScreenPointerDown(Point point) override;
  void OnScreenPointerMove(Point point) override;
  void OnScreenPointerUp(Point point) override;

 private:
  struct Part;

  struct Press {
    const Part* part;
    int32_t y;  // On the screen.
    int32_t index;
  };

  bool IsInList(int32_t index) const { return index >= 0 && index < Count(); }
  int32_t IndexAfter(int32_t index, int32_t steps) const;
  StringView TextAtStep(int32_t step) const;
  void RefreshPicker();
  void ReportChange(int32_t previousIndex);
  const Part* PartAt(Point screenPoint) const;
  void SetLook(StringView attributes, StringView arrowStyle);

  Vector<String> list_;
  int32_t index_ = NoIndex;
  bool wrap_ = true;
  std::optional<Press> press_;
};

}  // namespace qyx::canvas
