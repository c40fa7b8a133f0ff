// Logic, comparison, arithmetic, and the operators that choose between values.
#include "formbrowser/expressions/evaluation.h"
#include "formbrowser/expressions/evaluator.h"

namespace qyx::browser {
namespace {

// Nothing where the operation has no result.
std::optional<uint64_t> Calculate(uint8_t operand, uint64_t left, uint64_t right) {
  constexpr uint64_t Bits = 64;
  switch (operand) {
    case EFI_IFR_BITWISE_AND_OP:
      return left & right;
    case EFI_IFR_BITWISE_OR_OP:
      return left | right;
    case EFI_IFR_ADD_OP:
      return left + right;
    case EFI_IFR_SUBTRACT_OP:
      return left - right;
    case EFI_IFR_MULTIPLY_OP:
      return left * right;
    case EFI_IFR_SHIFT_LEFT_OP:
      return right < Bits ? std::optional{left << right} : std::nullopt;
    case EFI_IFR_SHIFT_RIGHT_OP:
      return right < Bits ? std::optional{left >> right} : std::nullopt;
    case EFI_IFR_DIVIDE_OP:
      return right != 0 ? std::optional{left / right} : std::nullopt;
    default:
      return right != 0 ? std::optional{left % right} : std::nullopt;
  }
}

bool IsComparable(const HiiValue& value) {
  return IsInteger(value) || IsBoolean(value) || IsString(value) || IsBuffer(value);
}

}  // namespace

Result<OwnedValue> TestOrder(uint8_t operand, const HiiValue& left, const HiiValue& right,
                             EFI_HII_HANDLE handle) {
  const auto comparison = CompareHiiValue(left, right, handle);
  if (comparison.Status() == EFI_UNSUPPORTED)
    return MakeUndefined();
  const int order = TRY(comparison);
  switch (operand) {
    case EFI_IFR_EQUAL_OP:
      return MakeBoolean(order == 0);
    case EFI_IFR_NOT_EQUAL_OP:
      return MakeBoolean(order != 0);
    case EFI_IFR_GREATER_THAN_OP:
      return MakeBoolean(order > 0);
    case EFI_IFR_GREATER_EQUAL_OP:
      return MakeBoolean(order >= 0);
    case EFI_IFR_LESS_THAN_OP:
      return MakeBoolean(order < 0);
    default:
      return MakeBoolean(order <= 0);
  }
}

Result<OwnedValue> IfrNot(Evaluation& evaluation, const ExpressionOpcode&) {
  const OwnedValue value = TRY(evaluation.Pop());
  return IsBoolean(*value) ? MakeBoolean(!IsTrue(*value)) : MakeUndefined();
}

Result<OwnedValue> IfrAndOr(Evaluation& evaluation, const ExpressionOpcode& opcode) {
  const OwnedValue right = TRY(evaluation.Pop());
  const OwnedValue left = TRY(evaluation.Pop());
  if (!IsBoolean(*left) || !IsBoolean(*right))
    return MakeUndefined();
  return MakeBoolean(opcode.operand == EFI_IFR_AND_OP ? IsTrue(*left) && IsTrue(*right)
                                                      : IsTrue(*left) || IsTrue(*right));
}

Result<OwnedValue> IfrCompare(Evaluation& evaluation, const ExpressionOpcode& opcode) {
  const OwnedValue right = TRY(evaluation.Pop());
  const OwnedValue left = TRY(evaluation.Pop());
  if (!IsComparable(*left) || !IsComparable(*right))
    return MakeUndefined();
  return TestOrder(opcode.operand, *left, *right, evaluation.formSet.hiiHandle);
}

Result<OwnedValue> IfrBitwiseNot(Evaluation& evaluation, const ExpressionOpcode&) {
  const OwnedValue value = TRY(evaluation.Pop());
  return IsNumeric(*value) ? MakeUint64(~HiiValueToUint64(*value)) : MakeUndefined();
}

Result<OwnedValue> IfrArithmetic(Evaluation& evaluation, const ExpressionOpcode& opcode) {
  const OwnedValue right = TRY(evaluation.Pop());
  const OwnedValue left = TRY(evaluation.Pop());
  if (!IsNumeric(*left) || !IsNumeric(*right))
    return MakeUndefined();
  const auto result = Calculate(opcode.operand, HiiValueToUint64(*left), HiiValueToUint64(*right));
  return result ? MakeUint64(*result) : MakeUndefined();
}

Result<OwnedValue> IfrConditional(Evaluation& evaluation, const ExpressionOpcode&) {
  OwnedValue ifTrue = TRY(evaluation.Pop());
  OwnedValue ifFalse = TRY(evaluation.Pop());
  const OwnedValue condition = TRY(evaluation.Pop());
  if (!IsBoolean(*condition))
    return MakeUndefined();
  return std::move(IsTrue(*condition) ? ifTrue : ifFalse);
}

Result<OwnedValue> IfrDup(Evaluation& evaluation, const ExpressionOpcode&) {
  OwnedValue value = TRY(evaluation.Pop());
  TRY(evaluation.Push(TRY(OwnedValue::CopyOf(*value))));
  return value;
}

Result<OwnedValue> IfrMap(Evaluation& evaluation, const ExpressionOpcode& opcode) {
  const OwnedValue key = TRY(evaluation.Pop());
  const Expressions& members = opcode.mapExpressions;
  if (members.empty())
    return EFI_INVALID_PARAMETER;
  for (size_t i = 0; i < members.size(); i += 2) {
    const OwnedValue match = TRY(evaluation.EvaluateNested(*members[i]));
    if (i + 1 == members.size())
      return EFI_INVALID_PARAMETER;
    if (CompareHiiValue(*key, *match, evaluation.formSet.hiiHandle).ValueOr(1) == 0)
      return evaluation.EvaluateNested(*members[i + 1]);
  }
  return MakeUndefined();
}

}  // namespace qyx::browser
