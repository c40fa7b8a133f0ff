// The stand-ins that the board and the host test bed have in common.
#pragma once

#include "board/devices/devices.h"
#include "platform/uefi/base.h"

namespace qyx::board {

// The SPI service, flash access, and this phase's half of the variable write through an SMI. Call
// it in DXE, once the defaults are there, and then in SMM.
EFI_STATUS StartCommonServices(Devices& devices);

}  // namespace qyx::board
