// The kind of the next dialog, which reaches the display engines through PCDs.
#pragma once

#include "include/browser_pcds.h"
#include "include/dialog_request.h"

namespace qyx::browser {

// A PCD that the platform lacks is never set.
bool IsFlagSet(const Pcd<bool>& flag);
void SetFlag(const Pcd<bool>& flag, bool value = true);

// Marks the next dialog as one that only wants an "Ok" ...
void MarkAsNotice();
// ... or as a question, unless it is a warning.
void MarkAsConfirmation();

// For a build without dialog titles, also marks the dialog as in use.
DialogStyle TakeDialogStyle();
// The text that replaces the dialog's own title; 0 if none does.
EFI_STRING_ID TitleOfDialogKind();

void ClearDialogKind();

}  // namespace qyx::browser
