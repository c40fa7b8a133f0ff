// The operators that read questions and rules.
#include "formbrowser/browser.h"
#include "formbrowser/expressions/evaluation.h"
#include "formbrowser/model/hii_packages.h"
#include "formbrowser/model/hii_search.h"
#include "formbrowser/model/lookup.h"
#include "formbrowser/values/question_value.h"
#include "formbrowser/values/registry.h"

namespace qyx::browser {
namespace {

// Reading from another form set means parsing all of it.
constexpr size_t StepsPerFormSet = 100;

const StatementRecord* Question(Evaluation& evaluation, EFI_QUESTION_ID id) {
  return IdToQuestion(evaluation.formSet, evaluation.form, id);
}

// A password is not in the HII package, so it is put there for as long as the evaluation lasts.
Result<OwnedValue> CopyQuestionValue(Evaluation& evaluation, const StatementRecord* question) {
  if (!question)
    return MakeUndefined();
  if (question->IsPassword())
    return evaluation.MakeSecretString(QuestionText(*question));
  return OwnedValue::CopyOf(question->hiiValue);
}

// 0, which names no question, for a value that is no id.
Result<EFI_QUESTION_ID> PopQuestionId(Evaluation& evaluation) {
  const OwnedValue id = TRY(evaluation.Pop());
  const bool isId = IsInteger(*id) && HiiValueToUint64(*id) <= UINT16_MAX;
  return static_cast<EFI_QUESTION_ID>(isId ? HiiValueToUint64(*id) : 0);
}

EFI_HII_HANDLE HandleAtDevicePath(Evaluation& evaluation, const ExpressionOpcode& opcode) {
  const auto* converter = Browser().devicePathFromText;
  const auto text = GetHiiString(evaluation.formSet.hiiHandle, opcode.devicePath);
  if (!converter || !text)
    return nullptr;
  const Owned<EFI_DEVICE_PATH_PROTOCOL> path{converter->ConvertTextToDevicePath(text->CString())};
  return path ? DevicePathToHiiHandle(path.get(), opcode.guid) : nullptr;
}

EFI_HII_HANDLE HandleOfFormSet(Evaluation& evaluation, const EFI_GUID& guid) {
  EFI_HII_HANDLE own = evaluation.formSet.hiiHandle;
  return HiiHandleHasFormSet(own, guid) ? own : FormSetGuidToHiiHandle(guid);
}

// The value is a copy, since the other form set is gone again when it is used.
Result<OwnedValue> GetQuestionValueFromForm(Evaluation& evaluation, EFI_HII_HANDLE handle,
                                            const EFI_GUID& guid, EFI_QUESTION_ID id) {
  if (!handle)
    return MakeUndefined();
  const auto other = ParseFormSet(handle, guid);
  StatementRecord* question = other ? FindQuestion(**other, nullptr, id) : nullptr;
  if (!question || Failed(PeekQuestionValue(**other, *question->form, *question)))
    return MakeUndefined();
  if (question->IsPassword())
    return evaluation.MakeSecretString(QuestionText(*question));
  if (question->HoldsText())
    return evaluation.MakeString(QuestionText(*question));
  return OwnedValue::CopyOf(question->hiiValue);
}

}  // namespace

Result<OwnedValue> IfrEqIdId(Evaluation& evaluation, const ExpressionOpcode& opcode) {
  const OwnedValue left =
      TRY(CopyQuestionValue(evaluation, Question(evaluation, opcode.questionId)));
  const OwnedValue right =
      TRY(CopyQuestionValue(evaluation, Question(evaluation, opcode.questionId2)));
  return TestOrder(EFI_IFR_EQUAL_OP, *left, *right, evaluation.formSet.hiiHandle);
}

Result<OwnedValue> IfrEqIdVal(Evaluation& evaluation, const ExpressionOpcode& opcode) {
  const StatementRecord* question = Question(evaluation, opcode.questionId);
  if (!question)
    return MakeUndefined();
  return TestOrder(EFI_IFR_EQUAL_OP, question->hiiValue, opcode.value, nullptr);
}

Result<OwnedValue> IfrEqIdValList(Evaluation& evaluation, const ExpressionOpcode& opcode) {
  const StatementRecord* question = Question(evaluation, opcode.questionId);
  if (!question)
    return MakeUndefined();
  const uint16_t value = question->hiiValue.value.u16;
  return MakeBoolean(opcode.valueList.Contains(value));
}

Result<OwnedValue> IfrQuestionRef1(Evaluation& evaluation, const ExpressionOpcode& opcode) {
  const StatementRecord* question = Question(evaluation, opcode.questionId);
  if (!question)
    return EFI_NOT_FOUND;
  return CopyQuestionValue(evaluation, question);
}

Result<OwnedValue> IfrQuestionRef2(Evaluation& evaluation, const ExpressionOpcode&) {
  return CopyQuestionValue(evaluation, Question(evaluation, TRY(PopQuestionId(evaluation))));
}

Result<OwnedValue> IfrQuestionRef3(Evaluation& evaluation, const ExpressionOpcode& opcode) {
  const EFI_QUESTION_ID id = TRY(PopQuestionId(evaluation));
  if (id == 0 || (opcode.devicePath == 0 && opcode.guid == EFI_GUID{}))
    return CopyQuestionValue(evaluation, Question(evaluation, id));

  TRY(evaluation.Spend(StepsPerFormSet));
  EFI_HII_HANDLE handle = opcode.devicePath != 0 ? HandleAtDevicePath(evaluation, opcode)
                                                 : HandleOfFormSet(evaluation, opcode.guid);
  return GetQuestionValueFromForm(evaluation, handle, opcode.guid, id);
}

Result<OwnedValue> IfrRuleRef(Evaluation& evaluation, const ExpressionOpcode& opcode) {
  if (!evaluation.form)
    return MakeUndefined();
  for (const auto& expression : evaluation.form->expressions) {
    if (expression->type == ExpressionType::Rule && expression->ruleId == opcode.ruleId)
      return evaluation.EvaluateNested(*expression);
  }
  return MakeUndefined();
}

}  // namespace qyx::browser
