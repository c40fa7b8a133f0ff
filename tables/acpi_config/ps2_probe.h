// Asks the keyboard controller whether a PS/2 pointing device is behind it.
#pragma once

#include "platform/uefi/base.h"

namespace qyx::acpi_config {

// Succeeds when a device acknowledges. Leaves the auxiliary interface disabled.
EFI_STATUS ProbePs2AuxDevice();

}  // namespace qyx::acpi_config
