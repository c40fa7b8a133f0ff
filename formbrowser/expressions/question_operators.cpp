// The operators that read questions and rules.
#include "formbrowser/browser.h"
#include "formbrowser/expressions/evaluation.h"
#include "formbrowser/model/hii_packages.h"
#include "formbrowser/model/hii_search.h"
#include "formbrowser/model/ifr_parser.h"
#include "formbrowser/model/lookup.h"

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

// The package list and the form set in it that a reference to another form set names.
struct FormSetName {
  EFI_HII_HANDLE handle = nullptr;
  EFI_GUID guid{};
};

EFI_GUID FirstFormSetGuid(EFI_HII_HANDLE handle) {
  const Bytes packageList = ExportHiiPackageList(handle).ValueOr({});
  const auto first = FormSetFinder{packageList}.Next();
  return first ? first->guid : EFI_GUID{};
}

FormSetName AtDevicePath(Evaluation& evaluation, const ExpressionOpcode& opcode) {
  const auto* converter = Browser().devicePathFromText;
  const auto text = GetHiiString(evaluation.formSet.hiiHandle, opcode.devicePath);
  if (!converter || !text)
    return {};
  const Owned<EFI_DEVICE_PATH_PROTOCOL> path{converter->ConvertTextToDevicePath(text->CString())};
  if (opcode.guid != EFI_GUID{})
    return {DevicePathToHiiHandle(path.get(), opcode.guid), opcode.guid};
  EFI_HII_HANDLE handle = DevicePathToFormsHandle(path.get());
  return {handle, handle ? FirstFormSetGuid(handle) : EFI_GUID{}};
}

// UEFI 2.8 names the form set of the question by its GUID, by the device path of its driver, or by
// both; a device path alone names the first form set that the driver published.
FormSetName NamedFormSet(Evaluation& evaluation, const ExpressionOpcode& opcode) {
  if (opcode.devicePath != 0)
    return AtDevicePath(evaluation, opcode);
  EFI_HII_HANDLE own = evaluation.formSet.hiiHandle;
  EFI_HII_HANDLE handle =
      HiiHandleHasFormSet(own, opcode.guid) ? own : FormSetGuidToHiiHandle(opcode.guid);
  return {handle, opcode.guid};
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

// Without a device path a zero GUID is the current form set, as UEFI 2.8 has it. That form set,
// however it is named, is read here and not from its driver, so that the user's changes count.
Result<OwnedValue> IfrQuestionRef3(Evaluation& evaluation, const ExpressionOpcode& opcode) {
  const EFI_QUESTION_ID id = TRY(PopQuestionId(evaluation));
  if (id == 0 || (opcode.devicePath == 0 && opcode.guid == EFI_GUID{}))
    return CopyQuestionValue(evaluation, Question(evaluation, id));

  TRY(evaluation.Spend(StepsPerFormSet));
  const FormSetName named = NamedFormSet(evaluation, opcode);
  const FormSetRecord& current = evaluation.formSet;
  if (named.handle != nullptr && named.handle == current.hiiHandle && named.guid == current.guid)
    return CopyQuestionValue(evaluation, Question(evaluation, id));
  return GetQuestionValueFromForm(evaluation, named.handle, named.guid, id);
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
