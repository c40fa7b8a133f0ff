#include "displayengine/values/question_values.h"

#include <algorithm>

#include "displayengine/values/hii_values.h"
#include "displayengine/values/numeric_input.h"
#include "include/dialog_request.h"
#include "platform/runtime/bytes.h"

namespace qyx::canvas {
namespace {

Result<uint64_t> StepOption(const StatementDisplayRecord& statement, StepDirection direction) {
  if (statement.options == nullptr || statement.optionCount < 2)
    return EFI_NOT_FOUND;
  const size_t count = statement.optionCount;
  const size_t step = direction == StepDirection::Increase ? 1 : count - 1;
  for (size_t index = 0; index < count; ++index) {
    if (statement.options[index].hiiValue.value.u64 == statement.hiiValue.value.u64)
      return uint64_t{statement.options[(index + step) % count].hiiValue.value.u64};
  }
  return EFI_NOT_FOUND;
}

// A step that would pass an end stops on it, and only the next one wraps.
Result<uint64_t> StepNumber(const StatementDisplayRecord& statement, StepDirection direction) {
  const uint64_t value = statement.hiiValue.value.u64;
  const uint64_t minimum = statement.minimum;
  const uint64_t maximum = EffectiveMaximum(statement.maximum);
  if (statement.step == 0)
    return EFI_NOT_FOUND;
  if (direction == StepDirection::Increase)
    return value < maximum ? value + std::min(statement.step, maximum - value) : minimum;
  return value > minimum ? value - std::min(statement.step, value - minimum) : maximum;
}

// Empty when there is no such element.
template <typename Byte>
std::span<Byte> ElementOf(std::span<Byte> buffer, uint8_t sizeCode, size_t index) {
  if (sizeCode > EFI_IFR_TYPE_NUM_SIZE_64)
    return {};
  const size_t size = size_t{1} << sizeCode;
  return index < buffer.size() / size ? buffer.subspan(index * size, size) : std::span<Byte>{};
}

}  // namespace

Result<HiiValue> StepQuestionValue(const StatementDisplayRecord& statement,
                                   StepDirection direction) {
  HiiValue stepped = statement.hiiValue;
  switch (statement.operand) {
    case EFI_IFR_ONE_OF_OP:
      stepped.value.u64 = TRY(StepOption(statement, direction));
      return stepped;
    case EFI_IFR_NUMERIC_OP:
      stepped.value.u64 = TRY(StepNumber(statement, direction));
      return stepped;
    case EFI_IFR_CHECKBOX_OP:
      stepped.value.b = stepped.value.b == 0 ? 1 : 0;
      return stepped;
    default:
      return EFI_UNSUPPORTED;
  }
}

uint64_t GetOrderedListElement(std::span<const uint8_t> buffer, uint8_t sizeCode, size_t index) {
  uint64_t value = 0;
  std::ranges::copy(ElementOf(buffer, sizeCode, index), MutableBytesOf(value).begin());
  return value;
}

void SetOrderedListElement(std::span<uint8_t> buffer, uint8_t sizeCode, size_t index,
                           uint64_t value) {
  const std::span<uint8_t> element = ElementOf(buffer, sizeCode, index);
  std::ranges::copy(BytesOf(value).first(element.size()), element.begin());
}

const OptionDisplayRecord* OptionAtPosition(const StatementDisplayRecord& statement,
                                            size_t position) {
  const HiiValue& list = statement.hiiValue;
  if (list.buffer == nullptr)
    return nullptr;
  for (const OptionDisplayRecord& option : OptionsOf(statement)) {
    if (option.hiiValue.value.u64 ==
        GetOrderedListElement({list.buffer, list.bufferLen}, option.hiiValue.type, position))
      return &option;
  }
  return nullptr;
}

// An ordered list's value is a buffer, which equals no option: its row shows no value.
const OptionDisplayRecord* ShownOption(const StatementDisplayRecord& statement) {
  for (const OptionDisplayRecord& option : OptionsOf(statement)) {
    if (AreEqual(option.hiiValue, statement.hiiValue))
      return &option;
  }
  return nullptr;
}

StringView TextOfValue(const HiiValue& value) {
  if (value.type != EFI_IFR_TYPE_STRING || value.buffer == nullptr)
    return {};
  return ViewOf(reinterpret_cast<const char16_t*>(value.buffer),
                value.bufferLen / sizeof(char16_t));
}

uint8_t DialogTypeToOpcode(uint32_t dialogFlags) {
  switch (static_cast<DialogType>(dialogFlags >> DialogFlag::TypeShift & 0xFF)) {
    case DialogType::OneOf:
      return EFI_IFR_ONE_OF_OP;
    case DialogType::OrderedList:
      return EFI_IFR_ORDERED_LIST_OP;
    case DialogType::Numeric:
      return EFI_IFR_NUMERIC_OP;
    case DialogType::String:
      return EFI_IFR_STRING_OP;
    case DialogType::Date:
      return EFI_IFR_DATE_OP;
    case DialogType::Time:
      return EFI_IFR_TIME_OP;
    case DialogType::Password:
      return EFI_IFR_PASSWORD_OP;
    default:
      return 0;
  }
}

}  // namespace qyx::canvas
