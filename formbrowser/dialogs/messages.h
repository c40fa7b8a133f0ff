// The messages that the browser shows of its own accord.
#pragma once

#include "formbrowser/values/validation.h"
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

}  // namespace qyx::browser
