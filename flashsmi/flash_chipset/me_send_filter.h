// Which messages the management engine takes on its main interface in its present mode.
#pragma once

#include "flashsmi/flash_chipset/me_packet.h"

namespace qyx::flash_chipset {

// For the main interface; the others take everything.
bool IsMeSendAllowed(ByteSpan message, MeRoute route);

}  // namespace qyx::flash_chipset
