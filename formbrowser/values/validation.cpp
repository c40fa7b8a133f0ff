#include "formbrowser/values/validation.h"

#include "formbrowser/expressions/evaluator.h"
#include "formbrowser/values/question_driver.h"
#include "formbrowser/values/question_value.h"

namespace qyx::browser {
namespace {

Result<const Expressions*> ChecksOf(const StatementRecord& question, ExpressionType type) {
  switch (type) {
    case ExpressionType::InconsistentIf:
      return &question.inconsistentChecks;
    case ExpressionType::NoSubmitIf:
      return &question.noSubmitChecks;
    case ExpressionType::WarningIf:
      return &question.warningChecks;
    default:
      return EFI_UNSUPPORTED;
  }
}

}  // namespace

EFI_STATUS ValidateQuestion(FormSetRecord& formSet, FormRecord& form, StatementRecord& question,
                            ExpressionType type) {
  for (const auto& check : *TRY(ChecksOf(question, type))) {
    TRY(EvaluateIfrExpression(formSet, &form, *check));
    if (!IsTrue(*check->result))
      continue;
    if (type == ExpressionType::WarningIf) {
      ShowValidationMessage(BrowserStatus::WarningIf, formSet.hiiHandle, check->error);
      return EFI_SUCCESS;
    }
    if (type == ExpressionType::InconsistentIf)
      ShowValidationMessage(BrowserStatus::InconsistentIf, formSet.hiiHandle, check->error);
    return EFI_NOT_READY;
  }
  return EFI_SUCCESS;
}

EFI_STATUS ValidateQuestionChange(FormSetRecord& formSet, FormRecord& form,
                                  StatementRecord& question) {
  TRY(ValidateQuestion(formSet, form, question, ExpressionType::InconsistentIf));
  return ValidateQuestion(formSet, form, question, ExpressionType::WarningIf);
}

EFI_STATUS NoSubmitCheck(FormSetRecord& formSet, FormRecord* form) {
  for (const auto& checked : formSet.forms) {
    if (form && checked.get() != form)
      continue;
    for (const auto& question : checked->statements)
      TRY(ValidateQuestion(formSet, *checked, *question, ExpressionType::NoSubmitIf));
  }
  return EFI_SUCCESS;
}

EFI_STATUS CheckPassword(FormSetRecord& formSet, FormRecord& form, StatementRecord& question,
                         std::optional<StringView> password) {
  if (question.HasCallback())
    return CallPasswordDriver(formSet, form, question, password);
  if (!password)
    return EFI_SUCCESS;
  const StringView significant = password->substr(0, question.storageWidth / sizeof(char16_t));
  return significant == QuestionText(question) ? EFI_SUCCESS : EFI_NOT_READY;
}

}  // namespace qyx::browser
