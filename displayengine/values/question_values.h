// The values of questions: stepping them, and the elements of ordered lists.
#pragma once

#include <span>

#include "displayengine/values/step_direction.h"
#include "include/display_records.h"
#include "platform/runtime/string.h"

namespace qyx::canvas {

// The value that + or - gives a one-of, a check box or a number; it wraps at the ends.
// EFI_NOT_FOUND when there is no other value, EFI_UNSUPPORTED for other questions.
Result<HiiValue> StepQuestionValue(const StatementDisplayRecord& statement,
                                   StepDirection direction);

// The size code is an EFI_IFR_TYPE_NUM_SIZE_... value. With another code, or outside the buffer,
// they read 0 and write nothing.
uint64_t GetOrderedListElement(std::span<const uint8_t> buffer, uint8_t sizeCode, size_t index);
void SetOrderedListElement(std::span<uint8_t> buffer, uint8_t sizeCode, size_t index,
                           uint64_t value);

// In bytes.
constexpr size_t OrderedListElementSize(uint8_t sizeCode) {
  return sizeCode <= EFI_IFR_TYPE_NUM_SIZE_64 ? size_t{1} << sizeCode : 1;
}

inline std::span<const OptionDisplayRecord> OptionsOf(const StatementDisplayRecord& statement) {
  return {statement.options, statement.options != nullptr ? statement.optionCount : 0};
}

// The option at a position of an ordered list, or null.
const OptionDisplayRecord* OptionAtPosition(const StatementDisplayRecord& statement,
                                            size_t position);
// The option whose value the statement holds, or null. An ordered list holds none.
const OptionDisplayRecord* ShownOption(const StatementDisplayRecord& statement);

// Empty for a value that is no string.
StringView TextOfValue(const HiiValue& value);

// By the flags of a numeric question.
constexpr bool IsHexadecimal(uint8_t flags) {
  return (flags & EFI_IFR_DISPLAY) == EFI_IFR_DISPLAY_UINT_HEX;
}

// The IFR opcode of the question that a dialog with these flags edits, or 0.
uint8_t DialogTypeToOpcode(uint32_t dialogFlags);

}  // namespace qyx::canvas
