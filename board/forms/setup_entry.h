// The way into the setup utility.
#pragma once

#include "platform/uefi/base.h"

namespace qyx::forms {

// Asks for the administrator password if there is one, shows the pages, and resets the machine if
// the browser asks for it. EFI_ACCESS_DENIED without the password.
EFI_STATUS RunSetup();

}  // namespace qyx::forms
