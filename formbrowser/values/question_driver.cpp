#include "formbrowser/values/question_driver.h"

#include "formbrowser/browser.h"
#include "formbrowser/model/secret_string.h"
#include "formbrowser/values/config_calls.h"
#include "formbrowser/values/question_value.h"

namespace qyx::browser {
namespace {

// A question as its driver knows it.
class QuestionOwner {
 public:
  static Result<QuestionOwner> Of(FormSetRecord& formSet, const FormRecord& form,
                                  const StatementRecord& question) {
    const ImportOrigin& origin = question.origin;
    FormSetRecord* owner = origin.statement ? origin.formSet.Get() : &formSet;
    if (!owner || !owner->configAccess)
      return EFI_UNSUPPORTED;
    if (!origin.statement)
      return QuestionOwner{*owner, form.formId, question.questionId};
    return QuestionOwner{*owner, origin.form ? origin.form->formId : EFI_FORM_ID{0},
                         origin.statement->questionId};
  }

  EFI_HII_HANDLE HiiHandle() const { return formSet_->hiiHandle; }

  Result<EFI_BROWSER_ACTION_REQUEST> Call(EFI_BROWSER_ACTION action, uint8_t type,
                                          MutableByteSpan value) const {
    const CurrentFormSetScope current{formSet_};
    return CallConfigAccessCallback(*formSet_->configAccess,
                                    {action, questionId_, type, value, formSet_->guid, formId_});
  }

 private:
  QuestionOwner(FormSetRecord& formSet, EFI_FORM_ID formId, EFI_QUESTION_ID questionId)
      : formSet_(&formSet), formId_(formId), questionId_(questionId) {}

  FormSetRecord* formSet_;
  EFI_FORM_ID formId_;
  EFI_QUESTION_ID questionId_;
};

Result<EFI_BROWSER_ACTION_REQUEST> CallWithText(const QuestionOwner& owner,
                                                StatementRecord& question,
                                                EFI_BROWSER_ACTION action) {
  EFI_HII_HANDLE handle = owner.HiiHandle();
  const TempString text = TRY(NewTempString(QuestionText(question), handle));
  HiiValue value = MakeStringId(text.Id());
  const auto request = TRY(owner.Call(action, value.type, ValueBytes(value)));

  const SecretString answer = TRY(GetToken(value.value.string, handle));
  TRY(SetQuestionText(question, answer));
  return request;
}

Result<EFI_BROWSER_ACTION_REQUEST> CallWithValue(const QuestionOwner& owner,
                                                 StatementRecord& question,
                                                 EFI_BROWSER_ACTION action) {
  const uint8_t type = question.hiiValue.type;
  const bool inBuffer = type == EFI_IFR_TYPE_BUFFER && !question.bufferValue.empty();
  const SavedValue saved = TRY(SavedValue::Of(question));
  auto request =
      owner.Call(action, type, inBuffer ? question.bufferValue : ValueBytes(question.hiiValue));
  if (!request)
    saved.Restore(question);
  return request;
}

}  // namespace

EFI_STATUS CallQuestionDriver(FormSetRecord& formSet, FormRecord& form, StatementRecord& question,
                              EFI_BROWSER_ACTION action,
                              EFI_BROWSER_ACTION_REQUEST* actionRequest) {
  const auto owner = TRY(QuestionOwner::Of(formSet, form, question));
  const auto request = TRY(question.HoldsText() ? CallWithText(owner, question, action)
                                                : CallWithValue(owner, question, action));
  if (actionRequest)
    *actionRequest = request;
  return EFI_SUCCESS;
}

EFI_STATUS CallPasswordDriver(FormSetRecord& formSet, FormRecord& form, StatementRecord& question,
                              std::optional<StringView> password) {
  const auto owner = TRY(QuestionOwner::Of(formSet, form, question));
  const TempString text =
      password ? TRY(NewTempString(*password, owner.HiiHandle())) : TempString{};
  HiiValue value = MakeStringId(text.Id());
  return owner.Call(EFI_BROWSER_ACTION_CHANGING, value.type, ValueBytes(value)).Status();
}

void NotifyFormSetDriver(FormSetRecord& formSet, EFI_BROWSER_ACTION action) {
  const auto* driver = formSet.configAccess;
  if (!driver)
    return;
  const CurrentFormSetScope current{&formSet};
  EFI_IFR_TYPE_VALUE value{};
  EFI_BROWSER_ACTION_REQUEST request = EFI_BROWSER_ACTION_REQUEST_NONE;
  (void)driver->Callback(driver, action, 0, EFI_IFR_TYPE_NUM_SIZE_8, &value, &request);
}

bool CallsBack(const StatementRecord& question) {
  const FormSetRecord* owner = question.origin.formSet.Get();
  return question.HasCallback() &&
         (owner != nullptr ? owner : question.form->formSet)->configAccess != nullptr;
}

EFI_STATUS ProcessRetrieveForQuestion(FormSetRecord& formSet, FormRecord& form,
                                      StatementRecord& question) {
  if (!CallsBack(question))
    return EFI_UNSUPPORTED;
  return CallQuestionDriver(formSet, form, question, EFI_BROWSER_ACTION_RETRIEVE);
}

}  // namespace qyx::browser
