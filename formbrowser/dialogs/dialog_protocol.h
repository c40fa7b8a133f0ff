// The members of BrowserDialogProtocol.
#pragma once

#include "include/browser_dialog.h"

namespace qyx::browser {

BrowserDialogProtocol MakeBrowserDialog();

}  // namespace qyx::browser
