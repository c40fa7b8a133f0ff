#include "formbrowser/values/new_value.h"

#include "formbrowser/expressions/evaluator.h"
#include "formbrowser/values/changes.h"
#include "formbrowser/values/question_value.h"
#include "formbrowser/values/validation.h"

namespace qyx::browser {
namespace {

bool IsNumber(const HiiValue& value) { return value.type <= EFI_IFR_TYPE_BOOLEAN; }

// The type of a new number is not always that of its question, so all 64 bits count.
uint64_t NumberOf(const ReceivedValue& value) {
  return value->type == EFI_IFR_TYPE_BOOLEAN ? value->value.b : value->value.u64;
}

EFI_STATUS Require(bool condition) { return condition ? EFI_SUCCESS : EFI_ABORTED; }

bool IsInRange(const StatementRecord& question, uint64_t number) {
  const size_t bits = 8 * StoredWidth(question.hiiValue.type);
  if (bits < 64 && number >> bits != 0)
    return false;
  // A signed range that starts below zero wraps, and so does one whose maximum is left at 0.
  if (question.minimum > question.maximum)
    return number >= question.minimum || number <= question.maximum;
  return number >= question.minimum && (number <= question.maximum || question.maximum == 0);
}

EFI_STATUS CheckText(const StatementRecord& question, const ReceivedValue& value) {
  const auto text = value.Text();
  if (!text)
    return EFI_INVALID_PARAMETER;
  const bool clearsPassword = question.IsPassword() && text->empty();
  return Require(clearsPassword ||
                 (text->size() >= question.minimum && text->size() <= question.maximum));
}

}  // namespace

const QuestionOption* FindOptionByValue(const StatementRecord& question, const HiiValue& value) {
  for (const auto& option : question.options) {
    if (CompareHiiValue(option->value, value, question.form->formSet->hiiHandle).ValueOr(1) == 0 &&
        LastVisibility(option->suppressExpressions) == Visibility::Visible)
      return option.get();
  }
  return nullptr;
}

EFI_STATUS CheckNewValue(const StatementRecord& question, const ReceivedValue& value) {
  switch (question.operand) {
    case EFI_IFR_STRING_OP:
    case EFI_IFR_PASSWORD_OP:
      return CheckText(question, value);
    case EFI_IFR_ORDERED_LIST_OP:
      if (value->type != EFI_IFR_TYPE_BUFFER || value->buffer == nullptr)
        return EFI_INVALID_PARAMETER;
      return Require(value->bufferLen <= question.storageWidth);
    case EFI_IFR_ONE_OF_OP:
      return Require(IsNumber(*value) && FindOptionByValue(question, MakeUint64(NumberOf(value))));
    case EFI_IFR_NUMERIC_OP:
      return Require(IsNumber(*value) && IsInRange(question, NumberOf(value)));
    case EFI_IFR_CHECKBOX_OP:
      return Require(IsNumber(*value) && NumberOf(value) <= 1);
    default:
      return value->type == question.hiiValue.type ? EFI_SUCCESS : EFI_INVALID_PARAMETER;
  }
}

EFI_STATUS AssignNewValue(StatementRecord& question, const ReceivedValue& value) {
  if (question.HoldsText())
    return SetQuestionText(question, value.Text().value_or(u""));
  if (question.operand == EFI_IFR_ORDERED_LIST_OP) {
    // What a shorter list leaves over would otherwise count as further elements.
    std::ranges::fill(question.bufferValue, 0);
    return WriteBytesAt(question.bufferValue, 0, value.Buffer());
  }
  question.hiiValue.value = value->value;
  ExtendValueToU64(question.hiiValue);
  return EFI_SUCCESS;
}

EFI_STATUS CommitQuestion(StatementRecord& question) {
  FormRecord& form = *question.form;
  TRY(ValidateQuestionChange(*form.formSet, form, question));
  if (question.IsPassword())
    return EFI_SUCCESS;
  const EFI_STATUS status = SetQuestionValue(*form.formSet, form, question, ValueSource::EditCopy);
  UpdateValueChangedFlag(question);
  return status;
}

}  // namespace qyx::browser
