// The texts of the browser's own string package.
#pragma once

#include "platform/runtime/string.h"
#include "platform/uefi/hii.h"

namespace qyx::browser {

enum class Text : EFI_STRING_ID {
  SaveChangesAndExit = 2,
  EnterNewPassword = 3,
  ConfirmNewPassword = 4,
  OnlyMasterCanClear1 = 5,
  OnlyMasterCanClear2 = 6,
  OnlyAdministratorCanClear1 = 7,
  OnlyAdministratorCanClear2 = 8,
  PasswordEmpty = 9,
  ConfirmationEmpty = 10,
  ConfirmationDiffers = 11,
  GeneralHelpTitle = 12,
  GeneralHelp = 13,
  GeneralHelpWithValueKeys = 14,
  PaddedConfirmationTitle = 15,
  PaddedWarningTitle = 16,
  PaddedNoticeTitle = 17,
  CapitalYes = 18,
  CapitalNo = 19,
  ConfirmationTitle = 20,
  WarningTitle = 21,
  NoticeTitle = 22,
  SuccessTitle = 23,
  FailureTitle = 24,
  FailedToSave = 25,
  PasswordsDiffer = 26,
  IncorrectPassword = 27,
  EnterEnoughCharacters = 33,
  SetupWarning = 34,
  ChangesSaved = 36,
  OptionMismatch = 38,
  FormSuppressed = 39,
  BadDevicePath = 40,
  CapitalOk = 41,
  CapitalCancel = 42,
  CurrentPasswordLabel = 43,
  NewPasswordLabel = 44,
  ConfirmPasswordLabel = 45,
  DateSeparator = 46,
  TimeSeparator = 47,
  Empty = 48,
  Blank = 49,
  DefaultDialogTitle = 51,
  ExitDialogTitle = 52,
  SaveDialogTitle = 53,
  DiscardDialogTitle = 54,
  AskExit = 55,
  AskExitPage = 56,
  AskExitPageSaving = 57,
  AskExitPageDiscarding = 58,
  AskSave = 59,
  AskDiscard = 60,
  AskSavePage = 61,
  AskDiscardPage = 62,
  SetupUtilityTitle = 63,
  SetupUtilityRevision = 64,
  InvalidPassword = 65,
  ExitDiscardingChanges = 67,
  LoadOptimalDefaults = 68,
  Ok = 69,
  Cancel = 70,
  Yes = 71,
  No = 72,
  BrowserError = 73,
  FormNotFound = 74,
};

// Adds the package to the HII database.
Result<EFI_HII_HANDLE> AddBrowserStrings();

// In the language of the platform.
Result<String> GetBrowserText(Text text);

}  // namespace qyx::browser
