// The panel's identification, which the host firmware's video driver keeps to itself.
#pragma once

#include "platform/uefi/base.h"

namespace qyx::board {

// Installs the emulated display's EDID on the handle of its Graphics Output.
EFI_STATUS PublishPanelEdid();

}  // namespace qyx::board
