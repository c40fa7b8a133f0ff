// Messages through the mailbox of the integrated sensor hub. Callers reach it as `IshDevice`.
#pragma once

#include "flashsmi/flash_chipset/me_packet.h"
#include "platform/runtime/smm.h"

namespace qyx::flash_chipset {

// EFI_UNSUPPORTED for more than 124 bytes; EFI_TIMEOUT for a hub that cannot be brought up.
EFI_STATUS IshSend(const SmramMap& smram, ByteSpan message, MeRoute route);

// Adds the length of the whole message to `length`, also with EFI_BUFFER_TOO_SMALL.
EFI_STATUS IshReceive(const SmramMap& smram, MutableByteSpan buffer, size_t& length);

}  // namespace qyx::flash_chipset
