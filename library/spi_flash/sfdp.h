// The serial flash discoverable parameters of JESD216.
#pragma once

#include "include/flash_device.h"
#include "include/pch_spi.h"

namespace qyx {

// The work of SpiReadSfdp, on a given chipset service.
EFI_STATUS ReadSfdpParameters(PchSpiProtocol& spi, SpiPartConfig& config);

}  // namespace qyx
