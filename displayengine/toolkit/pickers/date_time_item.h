// Editors for the date and for the time of an EFI_TIME, each made of three pickers. Digits type
// into the focused picker, F5 and F6 step it, and Enter on the last notifies msg::ValueAccepted.
#pragma once

#include <array>
#include <optional>

#include "displayengine/toolkit/markup/markup_loader.h"
#include "displayengine/toolkit/pickers/number_picker.h"
#include "displayengine/values/date_time.h"

namespace qyx::canvas {

class DateTimeItem : public Control {
 public:
  Callback<void(DateTimeItem& item, const EFI_TIME& value)> valueChangedHook;

  const EFI_TIME& Value() const { return value_; }
  void SetValue(const EFI_TIME& value);

  LResult WindowProc(MessageId message, WParam wParam, LParam lParam) override;
  void SetControlState(uint32_t add, uint32_t remove) override;

 protected:
  static constexpr size_t PartCount = 3;

  struct Part {
    StringView name;
    DateTimeField field;
  };

  DateTimeItem(Template markup, const std::array<Part, PartCount>& parts)
      : markup_(markup), parts_(parts) {}

  void OnInitialize() override;
  AttributeEffect OnAttribute(const Attribute& attribute) override;
  void OnKeyDown(uint32_t virtualKey) override;
  void OnKeyUp(uint32_t /*virtualKey*/) override {}
  void OnCharacter(char16_t character) override;

 private:
  struct Typing {
    int32_t number;
    int32_t digits;
  };

  bool EditsDate() const { return IsDateField(parts_.front().field); }
  bool IsLastPartFocused() const { return focused_ == &parts_.back(); }
  // Null for null, and when there was no memory for the picker.
  NumberPicker* PickerOf(const Part* part) const;
  void Connect(Part& part);
  void FocusPart(Part* part);
  void FocusNextPart();
  void FocusPreviousPart();
  void OnPicked(const Part& part, int32_t index);
  void StepFocusedField(StepDirection direction);
  bool CommitTyping();
  void Refresh();
  void RefreshAndReport();

  Template markup_;
  std::array<Part, PartCount> parts_;
  Part* focused_ = nullptr;
  std::optional<Typing> typing_;
  EFI_TIME value_{};
};

class TimeItem : public DateTimeItem {
 public:
  static const ClassRecord Class;

  TimeItem();
};

class DateItem : public DateTimeItem {
 public:
  static const ClassRecord Class;

  DateItem();
};

}  // namespace qyx::canvas
