// The boot option "Setup", which the board falls back to when no disk boots.
#pragma once

#include "platform/uefi/base.h"

namespace qyx::forms {

// Points to SetupEntry in the volume of the running image, and goes last in BootOrder.
EFI_STATUS AddSetupBootOption();

}  // namespace qyx::forms
