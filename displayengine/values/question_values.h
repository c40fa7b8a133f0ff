// The values of questions: stepping them, and the elements of ordered lists.
#pragma once

#include <span>

#include "displayengine/values/step_direction.h"
#include "include/display_records.h"
#include "platform/runtime/result.h"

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

// The IFR opcode of the question that a dialog with these flags edits, or 0.
uint8_t DialogTypeToOpcode(uint32_t dialogFlags);

}  // namespace qyx::canvas
