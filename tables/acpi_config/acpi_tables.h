// Handing tables and memory to ACPI.
#pragma once

#include "platform/runtime/bytes.h"
#include "platform/uefi/acpi.h"

namespace qyx::acpi_config {

// Installs as many bytes as the table's header says. EFI_UNSUPPORTED without the ACPI table
// protocol, EFI_LOAD_ERROR when the header says more than there is.
EFI_STATUS InstallAcpiTable(ByteSpan table);

// Whole pages, zeroed, that the operating system leaves alone.
Result<MutableByteSpan> AllocateAcpiNvsBelow4G(size_t size);

}  // namespace qyx::acpi_config
