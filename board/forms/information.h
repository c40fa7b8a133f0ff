// The texts of the setup pages that tell the state of the machine.
#pragma once

#include "board/defaults/setup_settings.h"
#include "platform/uefi/hii.h"

namespace qyx::forms {

// Each takes the package list of its page.
EFI_STATUS UpdateInformation(EFI_HII_HANDLE page, const board::SetupBytes& setup);
EFI_STATUS UpdatePasswordStatus(EFI_HII_HANDLE page);

}  // namespace qyx::forms
