// Going from one form to another. Each of these changes the selection, or leaves it as it is when
// the way is barred or the user would rather stay.
#pragma once

#include "formbrowser/model/selection.h"
#include "include/form_browser_extension.h"

namespace qyx::browser {

// Back to the form before this one, or at BrowserScope::FormSet to the form set before this one.
// From the first, out of the browser.
void FindNextMenu(Selection& selection, BrowserScope scope);

// The user's own way back, on which leaving the first form may have to be confirmed.
void LeaveForm(Selection& selection);

void ProcessGotoOpCode(Selection& selection, EFI_HII_REF target);

// Whether the user agrees to discard the changes. In the setup utility that also ends the browse.
bool ConfirmExit();

// Whether leaving is a matter for the whole browse: the setup utility is loaded, or the form set on
// display has ConfirmExitClassGuid.
bool IsExitGuarded();

}  // namespace qyx::browser
