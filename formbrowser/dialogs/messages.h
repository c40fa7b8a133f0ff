// The messages that the browser shows of its own accord.
#pragma once

#include "platform/runtime/result.h"
#include "platform/uefi/hii.h"

namespace qyx::browser {

enum class BrowserMessage : uint32_t {
  LoadDefault = 0x1005,
  Exit = 0x2001,
  SaveAndExit = 0x2002,
  DiscardAndExit = 0x2003,
  ExitPage = 0x2004,
  SaveAndExitPage = 0x2005,
  DiscardAndExitPage = 0x2006,
  SavePage = 0x2007,
  DiscardPage = 0x2008,
  Save = 0x2009,
  Discard = 0x200A,
  GeneralHelp = 0x200B,
};

// EFI_SUCCESS when the user agrees to LoadDefault, SaveAndExit or DiscardAndExit, or has read the
// help. The other questions are only asked: they always give EFI_NOT_READY.
EFI_STATUS ShowBrowserMessage(BrowserMessage message);

enum class BrowserStatus : uint32_t {
  SubmitFailed = 0x80000001,
  NoSubmitIf = 0x80000002,
  FormNotFound = 0x80000003,
  FormSuppressed = 0x80000004,
  ProtocolNotFound = 0x80000005,
  InconsistentIf = 0x80000006,
  WarningIf = 0x80000007,
};

// Shows the string `error` of `handle`, or the browser's own text for the status if that id is 0.
void ShowValidationMessage(BrowserStatus status, EFI_HII_HANDLE handle = nullptr,
                           EFI_STRING_ID error = 0);

}  // namespace qyx::browser
