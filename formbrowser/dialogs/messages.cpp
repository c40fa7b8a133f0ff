#include "formbrowser/dialogs/messages.h"

#include "formbrowser/browser.h"
#include "formbrowser/dialogs/dialog_loop.h"

namespace qyx::browser {
namespace {

struct Question {
  BrowserMessage message;
  EFI_STRING_ID title;
  EFI_STRING_ID text;
  bool answerCounts = false;
};

using enum BrowserMessage;
constexpr Question Questions[] = {
    {LoadDefault, Text::DefaultDialogTitle, Text::LoadOptimalDefaults, true},
    {Exit, Text::ExitDialogTitle, Text::AskExit},
    {SaveAndExit, Text::ExitDialogTitle, Text::SaveChangesAndExit, true},
    {DiscardAndExit, Text::ExitDialogTitle, Text::ExitDiscardingChanges, true},
    {ExitPage, Text::ExitDialogTitle, Text::AskExitPage},
    {SaveAndExitPage, Text::ExitDialogTitle, Text::AskExitPageSaving},
    {DiscardAndExitPage, Text::ExitDialogTitle, Text::AskExitPageDiscarding},
    {SavePage, Text::SaveDialogTitle, Text::AskSavePage},
    {DiscardPage, Text::DiscardDialogTitle, Text::AskDiscardPage},
    {Save, Text::SaveDialogTitle, Text::AskSave},
    {Discard, Text::DiscardDialogTitle, Text::AskDiscard},
};

EFI_STATUS ShowOneLine(uint32_t flags, EFI_STRING_ID title, EFI_STRING_ID text,
                       MessageButtons buttons) {
  return ShowMessageDialog(flags, TRY(GetBrowserText(title)).CString(), TRY(TextList::Of({text})),
                           buttons);
}

EFI_STATUS ShowGeneralHelp() {
  const EFI_STRING_ID text =
      Browser().settings.dialogTitles ? Text::GeneralHelpWithValueKeys : Text::GeneralHelp;
  const EFI_STATUS status = ShowOneLine(DialogFlag::Help | DialogFlag::Message,
                                        Text::GeneralHelpTitle, text, MessageButtons::None);
  return status == Cancelled ? EFI_SUCCESS : status;
}

EFI_STRING_ID TextOf(BrowserStatus status) {
  switch (status) {
    case BrowserStatus::SubmitFailed:
      return Text::FailedToSave;
    case BrowserStatus::FormNotFound:
      return Text::FormNotFound;
    case BrowserStatus::FormSuppressed:
      return Text::FormSuppressed;
    case BrowserStatus::ProtocolNotFound:
      return Text::BadDevicePath;
    default:
      return Text::BrowserError;
  }
}

}  // namespace

EFI_STATUS ShowBrowserMessage(BrowserMessage message) {
  if (message == GeneralHelp)
    return ShowGeneralHelp();
  const auto* question = std::ranges::find(Questions, message, &Question::message);
  if (question == std::end(Questions))
    return EFI_NOT_FOUND;
  TRY(ShowOneLine(DialogFlag::Question, question->title, question->text, MessageButtons::YesNo));
  return question->answerCounts ? EFI_SUCCESS : Cancelled;
}

void ShowValidationMessage(BrowserStatus status, EFI_HII_HANDLE handle, EFI_STRING_ID error) {
  // ExecuteAction can fail a check outside any browse, where nobody could close the message.
  if (!Browser().engines.IsAttached())
    return;
  const auto text = error != 0 ? GetToken(error, handle) : GetBrowserText(TextOf(status));
  if (!text)
    return;
  const char16_t* const lines[] = {text->CString()};
  (void)ShowMessageDialog(DialogFlag::Question, nullptr, lines, MessageButtons::Ok);
}

}  // namespace qyx::browser
