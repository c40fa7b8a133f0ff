#include "formbrowser/expressions/evaluator.h"

#include <array>

#include "formbrowser/expressions/evaluation.h"
#include "formbrowser/model/ifr_parser.h"

namespace qyx::browser {
namespace {

Result<OwnedValue> IfrConstant(Evaluation&, const ExpressionOpcode& opcode) { return opcode.value; }
Result<OwnedValue> IfrUnknown(Evaluation&, const ExpressionOpcode&) { return MakeBoolean(false); }

// By opcode.
constexpr auto Operators = [] {
  std::array<Operator*, EFI_IFR_SECURITY_OP + 1> table;
  table.fill(IfrUnknown);
  auto assign = [&](Operator* function, auto... opcodes) { ((table[opcodes] = function), ...); };

  assign(IfrConstant, EFI_IFR_UINT8_OP, EFI_IFR_UINT16_OP, EFI_IFR_UINT32_OP, EFI_IFR_UINT64_OP,
         EFI_IFR_TRUE_OP, EFI_IFR_FALSE_OP, EFI_IFR_ZERO_OP, EFI_IFR_ONE_OP, EFI_IFR_ONES_OP,
         EFI_IFR_UNDEFINED_OP, EFI_IFR_VERSION_OP, EFI_IFR_STRING_REF1_OP);

  assign(IfrNot, EFI_IFR_NOT_OP);
  assign(IfrAndOr, EFI_IFR_AND_OP, EFI_IFR_OR_OP);
  assign(IfrCompare, EFI_IFR_EQUAL_OP, EFI_IFR_NOT_EQUAL_OP, EFI_IFR_GREATER_THAN_OP,
         EFI_IFR_GREATER_EQUAL_OP, EFI_IFR_LESS_THAN_OP, EFI_IFR_LESS_EQUAL_OP);
  assign(IfrBitwiseNot, EFI_IFR_BITWISE_NOT_OP);
  assign(IfrArithmetic, EFI_IFR_BITWISE_AND_OP, EFI_IFR_BITWISE_OR_OP, EFI_IFR_SHIFT_LEFT_OP,
         EFI_IFR_SHIFT_RIGHT_OP, EFI_IFR_ADD_OP, EFI_IFR_SUBTRACT_OP, EFI_IFR_MULTIPLY_OP,
         EFI_IFR_DIVIDE_OP, EFI_IFR_MODULO_OP);
  assign(IfrConditional, EFI_IFR_CONDITIONAL_OP);
  assign(IfrDup, EFI_IFR_DUP_OP);
  assign(IfrMap, EFI_IFR_MAP_OP);

  assign(IfrCatenate, EFI_IFR_CATENATE_OP);
  assign(IfrChangeCase, EFI_IFR_TO_LOWER_OP, EFI_IFR_TO_UPPER_OP);
  assign(IfrFind, EFI_IFR_FIND_OP);
  assign(IfrLength, EFI_IFR_LENGTH_OP);
  assign(IfrMatch, EFI_IFR_MATCH_OP);
  assign(IfrMid, EFI_IFR_MID_OP);
  assign(IfrSpan, EFI_IFR_SPAN_OP);
  assign(IfrStringRef2, EFI_IFR_STRING_REF2_OP);
  assign(IfrToBoolean, EFI_IFR_TO_BOOLEAN_OP);
  assign(IfrToken, EFI_IFR_TOKEN_OP);
  assign(IfrToString, EFI_IFR_TO_STRING_OP);
  assign(IfrToUint, EFI_IFR_TO_UINT_OP);

  assign(IfrEqIdId, EFI_IFR_EQ_ID_ID_OP);
  assign(IfrEqIdVal, EFI_IFR_EQ_ID_VAL_OP);
  assign(IfrEqIdValList, EFI_IFR_EQ_ID_VAL_LIST_OP);
  assign(IfrQuestionRef1, EFI_IFR_QUESTION_REF1_OP, EFI_IFR_THIS_OP);
  assign(IfrQuestionRef2, EFI_IFR_QUESTION_REF2_OP);
  assign(IfrQuestionRef3, EFI_IFR_QUESTION_REF3_OP);
  assign(IfrRuleRef, EFI_IFR_RULE_REF_OP);

  assign(IfrGet, EFI_IFR_GET_OP);
  assign(IfrSet, EFI_IFR_SET_OP);
  assign(IfrSecurity, EFI_IFR_SECURITY_OP);
  assign(EvaluatePcdOperand, EFI_IFR_GUID_OP);
  return table;
}();

// An undefined value anywhere is the value of the whole expression.
Result<OwnedValue> Run(Evaluation& evaluation, const ExpressionRecord& expression) {
  for (const ExpressionOpcode& opcode : expression.opcodes) {
    TRY(evaluation.Spend(1));
    Operator* apply = opcode.operand < Operators.size() ? Operators[opcode.operand] : IfrUnknown;
    OwnedValue value = TRY(apply(evaluation, opcode));
    if (value->type == EFI_IFR_TYPE_UNDEFINED)
      return value;
    TRY(evaluation.Push(std::move(value)));
  }
  OwnedValue result = TRY(evaluation.Pop());
  if (!evaluation.IsStackEmpty())
    return EFI_INVALID_PARAMETER;
  return result;
}

int Order(const auto& left, const auto& right) { return (left > right) - (left < right); }

Result<int> CompareStrings(EFI_STRING_ID left, EFI_STRING_ID right, EFI_HII_HANDLE handle) {
  if (left == 0 || right == 0)
    return EFI_INVALID_PARAMETER;
  if (left == right)
    return 0;
  const SecretString leftText = TRY(TextOfString(left, handle));
  const SecretString rightText = TRY(TextOfString(right, handle));
  return Order(leftText.View(), rightText.View());
}

int CompareBuffers(ByteSpan left, ByteSpan right) {
  return std::ranges::lexicographical_compare(right, left) -
         std::ranges::lexicographical_compare(left, right);
}

}  // namespace

EFI_STATUS EvaluateIfrExpression(FormSetRecord& formSet, FormRecord* form,
                                 ExpressionRecord& expression) {
  return EvaluateForText(formSet, form, expression).Status();
}

Result<TempString> EvaluateForText(FormSetRecord& formSet, FormRecord* form,
                                   ExpressionRecord& expression) {
  Evaluation evaluation{formSet, form};
  expression.result = TRY(Run(evaluation, expression));
  TempString text = evaluation.TakeString(*expression.result);
  if (!evaluation.HasReadSecret()) {
    expression.resultText = std::move(text);
    return TempString{};
  }
  expression.resultText.Release();
  return text;
}

Visibility EvaluateExpressionList(const ExpressionList& conditions, FormSetRecord& formSet,
                                  FormRecord* form) {
  for (ExpressionRecord* condition : conditions) {
    if (Failed(EvaluateIfrExpression(formSet, form, *condition)))
      return Visibility::Visible;
  }
  return LastVisibility(conditions);
}

Visibility LastVisibility(const ExpressionList& conditions) {
  Visibility strongest = Visibility::Visible;
  for (const ExpressionRecord* condition : conditions) {
    if (!IsTrue(*condition->result))
      continue;
    switch (condition->type) {
      case ExpressionType::GrayOutIf:
        strongest = std::max(strongest, Visibility::GrayedOut);
        break;
      case ExpressionType::SuppressIf:
        strongest = std::max(strongest, Visibility::Suppressed);
        break;
      case ExpressionType::DisableIf:
        strongest = Visibility::Disabled;
        break;
      default:
        return Visibility::Visible;
    }
  }
  return strongest;
}

bool IsTrue(const HiiValue& value) {
  return (IsInteger(value) || IsBoolean(value)) && HiiValueToUint64(value) != 0;
}

Result<int> CompareHiiValue(const HiiValue& left, const HiiValue& right, EFI_HII_HANDLE handle) {
  if (IsNumeric(left) && IsNumeric(right))
    return Order(HiiValueToUint64(left), HiiValueToUint64(right));
  if (IsString(left) && IsString(right))
    return CompareStrings(left.value.string, right.value.string, handle);
  if (IsBuffer(left) && IsBuffer(right))
    return CompareBuffers({left.buffer, left.bufferLen}, {right.buffer, right.bufferLen});
  return EFI_UNSUPPORTED;
}

namespace {

bool IsEvaluatedForDisplay(const FormRecord& form, ExpressionType type) {
  switch (type) {
    case ExpressionType::InconsistentIf:
    case ExpressionType::NoSubmitIf:
    case ExpressionType::WarningIf:
    case ExpressionType::Write:
      return false;
    case ExpressionType::Read:
      return form.isStandard;
    default:
      return true;
  }
}

}  // namespace

EFI_STATUS EvaluateFormExpressions(FormSetRecord& formSet, FormRecord& form) {
  for (const auto& expression : form.expressions) {
    if (IsEvaluatedForDisplay(form, expression->type))
      TRY(EvaluateIfrExpression(formSet, &form, *expression));
    // Whoever uses a rule evaluates it again, and its text may be a password.
    if (expression->type == ExpressionType::Rule)
      expression->resultText.Release();
  }
  return EFI_SUCCESS;
}

Result<bool> IsFormSetDisableIfTrue(FormSetRecord& formSet, ExpressionRecord& condition) {
  TRY(EvaluateIfrExpression(formSet, nullptr, condition));
  return IsTrue(*condition.result);
}

}  // namespace qyx::browser
