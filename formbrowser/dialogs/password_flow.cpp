#include "formbrowser/dialogs/password_flow.h"

#include "formbrowser/browser.h"
#include "formbrowser/dialogs/dialog_loop.h"
#include "formbrowser/dialogs/status_popup.h"
#include "formbrowser/imports/layout_queries.h"
#include "formbrowser/values/validation.h"
#include "formbrowser/waypoints.h"

namespace qyx::browser {
namespace {

// PI 1.7: the driver takes no password at this time.
constexpr EFI_STATUS NotAvailableYet{0xA000000000000002};

// Its user password can be cleared only with the master password.
constexpr EFI_QUESTION_ID MasterProtectedQuestionId = 0xE053;

enum class PasswordFields : uint8_t { Current, CurrentAndNew, New };

EFI_STATUS Check(StatementRecord& question, std::optional<StringView> password) {
  return CheckPassword(*question.form->formSet, *question.form, question, password);
}

Result<TextList> LabelsOf(PasswordFields fields) {
  TextList labels;
  if (fields != PasswordFields::New)
    TRY(labels.Append(Text::CurrentPasswordLabel));
  if (fields != PasswordFields::Current) {
    TRY(labels.Append(Text::NewPasswordLabel));
    TRY(labels.Append(Text::ConfirmPasswordLabel));
  }
  return labels;
}

// The answer has a text for every field.
Result<ReceivedValue> ShowPasswordQuestionDialog(PasswordFields fields,
                                                 const StatementDisplayRecord& record) {
  constexpr const char16_t* EmptyTexts[] = {u"", u"", u""};
  const TextList labels = TRY(LabelsOf(fields));
  auto answer = TRY(CreateInputDialog({.flags = DialogFlag::Of(DialogType::Password),
                                       .title = record.prompt,
                                       .body = labels,
                                       .inputs = {EmptyTexts, labels.size()},
                                       .value = record.hiiValue,
                                       .statement = &record}));
  if (!answer.Text(labels.size() - 1))
    return EFI_INVALID_PARAMETER;
  return answer;
}

EFI_STATUS CheckCurrentPassword(StatementRecord& question, StringView password) {
  const EFI_STATUS status = Check(question, password);
  if (status == EFI_NOT_READY)
    ShowStatusPopup(status);
  else if (Failed(status))
    Browser().run.redisplayWanted = true;  // The driver may have locked the question.
  return status;
}

EFI_STATUS JudgeNewPassword(const StatementRecord& question, StringView password,
                            StringView confirmation) {
  if (password != confirmation)
    return EFI_INVALID_PARAMETER;
  if (!password.empty() && password.size() < question.minimum)
    return EFI_ABORTED;
  return password.size() > question.maximum ? EFI_UNSUPPORTED : EFI_SUCCESS;
}

// The new password and its confirmation are the texts from `field` on.
Result<ReceivedValue> TakeNewPassword(const StatementRecord& question, const ReceivedValue& answer,
                                      size_t field) {
  const StringView password = *answer.Text(field);
  EFI_STATUS status = JudgeNewPassword(question, password, *answer.Text(field + 1));
  if (Browser().settings.waypoints.passwordCheck) {
    // The texts of a received value are terminated.
    PasswordCheckData data{.formSetGuid = question.form->formSet->guid,
                           .questionId = question.questionId,
                           .newPassword = password.data(),  // NOLINT(*-stringview-data-usage)
                           .result = status};
    if (Trigger(PasswordCheckWaypoint, data) == WaypointStatus::TakeData)
      status = data.result;
  }
  if (Failed(status)) {
    ShowStatusPopup(status);
    return status;
  }
  return ReceivedValue::FromText(password);
}

Result<ReceivedValue> AskForPasswords(StatementRecord& question, bool hasPassword) {
  const StatementDisplayRecord& record = question.display;
  if (hasPassword && IsSingleDialog(question)) {
    const auto answer = TRY(ShowPasswordQuestionDialog(PasswordFields::CurrentAndNew, record));
    TRY(CheckCurrentPassword(question, *answer.Text(0)));
    return TakeNewPassword(question, answer, 1);
  }
  if (hasPassword) {
    const auto answer = TRY(ShowPasswordQuestionDialog(PasswordFields::Current, record));
    TRY(CheckCurrentPassword(question, *answer.Text(0)));
  }
  return TakeNewPassword(question, TRY(ShowPasswordQuestionDialog(PasswordFields::New, record)), 0);
}

}  // namespace

Result<ReceivedValue> PasswordFlow(StatementRecord& question) {
  // The empty password is the right one only while none is set.
  const EFI_STATUS probe = Check(question, u"");
  if (probe == NotAvailableYet || probe == EFI_UNSUPPORTED)
    return EFI_UNSUPPORTED;
  BrowserPasswordDetails().needsMaster = question.questionId == MasterProtectedQuestionId;

  auto password = AskForPasswords(question, Failed(probe));
  // Or the driver would take the next entry as the new password.
  if (!password)
    (void)Check(question, std::nullopt);
  return password;
}

void SubmitPasswordToDriver(StatementRecord& question, StringView password) {
  ShowStatusPopup(Check(question, password));
}

}  // namespace qyx::browser
