// One evaluation of an expression, and the operators that work on it.
#pragma once

#include "formbrowser/model/evaluation_state.h"
#include "formbrowser/model/form_set.h"
#include "formbrowser/model/secret_string.h"

namespace qyx::browser {

// The questions that an expression names. Reading one from its driver is the work of the values
// above, which define these two for the evaluator.
//
// As FindQuestion, but a question of another form that lives in an EFI variable is read afresh.
StatementRecord* IdToQuestion(FormSetRecord& formSet, const FormRecord* form,
                              EFI_QUESTION_ID questionId);
// Reads a question of a form set that is only parsed as its driver has it: the edit copy of its
// storage stays as it is.
EFI_STATUS PeekQuestionValue(FormSetRecord& formSet, FormRecord& form, StatementRecord& question);

// Its part of the value stack, and the strings that it has made, go when it does.
class Evaluation : Pinned {
 public:
  Evaluation(FormSetRecord& owner, FormRecord* enclosingForm);
  ~Evaluation();

  // Counts work against the limits of the outermost evaluation.
  EFI_STATUS Spend(size_t steps);

  EFI_STATUS Push(OwnedValue value);
  // EFI_ACCESS_DENIED when this evaluation has nothing left, whatever its callers have.
  Result<OwnedValue> Pop();
  bool IsStackEmpty() const { return state_.stack.size() == stackBase_; }

  // Of a string value.
  Result<SecretString> TextOf(const HiiValue& value) const;
  Result<OwnedValue> MakeString(StringView text);
  // For the text of a password, which makes every string of this evaluation a possible copy.
  Result<OwnedValue> MakeSecretString(StringView text);
  bool HasReadSecret() const { return readSecret_; }
  // The string that a value names, if this evaluation has made it.
  TempString TakeString(const HiiValue& value);

  // Evaluates a rule or a member of a map.
  Result<OwnedValue> EvaluateNested(ExpressionRecord& expression);

  Result<EFI_UNICODE_COLLATION_PROTOCOL*> Collation();
  Result<SecretString> UpperCaseTextOf(const HiiValue& value);

  FormSetRecord& formSet;
  FormRecord* const form;

 private:
  EvaluationState& state_;
  const size_t stackBase_;
  const size_t stringBase_;
  bool readSecret_ = false;
};

// EFI_NOT_FOUND when no text can be had at all.
Result<SecretString> TextOfString(EFI_STRING_ID id, EFI_HII_HANDLE handle);

inline bool IsInteger(const HiiValue& value) { return value.type <= EFI_IFR_TYPE_NUM_SIZE_64; }
// An integer, a boolean, a time or a date.
inline bool IsNumeric(const HiiValue& value) { return value.type <= EFI_IFR_TYPE_DATE; }
inline bool IsBoolean(const HiiValue& value) { return value.type == EFI_IFR_TYPE_BOOLEAN; }
inline bool IsString(const HiiValue& value) { return value.type == EFI_IFR_TYPE_STRING; }
inline bool IsBuffer(const HiiValue& value) { return value.type == EFI_IFR_TYPE_BUFFER; }

// An operator pops its operands and gives its result, which is undefined for operands of the wrong
// type.
using Operator = Result<OwnedValue>(Evaluation& evaluation, const ExpressionOpcode& opcode);

// number_operators.cpp
Operator IfrNot, IfrAndOr, IfrCompare, IfrBitwiseNot, IfrArithmetic, IfrConditional, IfrDup, IfrMap;

// string_operators.cpp
Operator IfrCatenate, IfrChangeCase, IfrFind, IfrLength, IfrMatch, IfrMid, IfrSpan, IfrStringRef2,
    IfrToBoolean, IfrToken, IfrToString, IfrToUint;

// question_operators.cpp
Operator IfrEqIdId, IfrEqIdVal, IfrEqIdValList, IfrQuestionRef1, IfrQuestionRef2, IfrQuestionRef3,
    IfrRuleRef;

// storage_operators.cpp
Operator IfrGet, IfrSet;

// platform_operators.cpp
Operator IfrSecurity, EvaluatePcdOperand;

// The result of an equality or order test, for `operand` from EQUAL to LESS_EQUAL.
Result<OwnedValue> TestOrder(uint8_t operand, const HiiValue& left, const HiiValue& right,
                             EFI_HII_HANDLE handle);

}  // namespace qyx::browser
