// A field for text, a password or a number. It notifies msg::ValueAccepted on Enter, and
// msg::EditEntered and msg::EditLeft as the focus comes and goes.
#pragma once

#include "displayengine/toolkit/controls/label.h"
#include "include/edit_key_hook.h"

namespace qyx::canvas {

class UiEdit : public Label {
 public:
  static const ClassRecord Class;

  EditValueType ValueType() const { return valueType_; }
  uint64_t MinValue() const { return minValue_; }
  uint64_t MaxValue() const { return maxValue_; }  // 0 is no limit.
  size_t Caret() const { return std::min(caret_, Text().size()); }

  // The text in the base of the value type. EFI_ABORTED when it is empty or no number.
  Result<uint64_t> Number() const { return ParseNumber(Text()); }

 protected:
  void OnInitialize() override;
  void OnDestroy() override;
  AttributeEffect OnAttribute(const Attribute& attribute) override;
  void OnFocusGained() override;
  void OnFocusLost() override;
  void OnKeyDown(uint32_t virtualKey) override;
  void OnKeyUp(uint32_t /*virtualKey*/) override {}
  void OnCharacter(char16_t character) override;
  void OnPointerDown(Point point) override;
  void PaintText() override;

 private:
  void EditKey(uint32_t virtualKey);
  EFI_STATUS EditChar(char16_t character);
  void MoveCaret(size_t index);
  EFI_STATUS DeleteAt(size_t index);
  bool HasRoomFor(char16_t character) const;
  Result<uint64_t> ParseNumber(StringView text) const;
  bool IsAcceptable(StringView text) const;
  void DrawWithCaret(StringView shown) const;
  Point CaretPosition(StringView shown) const;

  size_t caret_ = 0;
  EditValueType valueType_ = EditValueType::Text;
  uint64_t minValue_ = 0;
  uint64_t maxValue_ = 0;
  uint64_t maxLength_ = 0;  // 0 is no limit.
  bool password_ = false;
  bool readOnly_ = false;
};

}  // namespace qyx::canvas
