// Draws what `BadgingProtocol` hands out on the console's screen.
#pragma once

#include "platform/uefi/base.h"

namespace qyx::board {

// The key that the user has pressed, as the protocol counts them.
enum class Selection : uint8_t { None = 0, BootMenu = 1, Setup = 2 };

// On a cleared screen. EFI_NOT_FOUND, with the screen untouched, when there is no logo to show.
EFI_STATUS DrawBootLogos();

EFI_STATUS DrawBootTexts(Selection selection);

}  // namespace qyx::board
