// The secondary tables: one made for each I2C device of the board, and one stored in the firmware.
#pragma once

#include "platform/runtime/bytes.h"

namespace qyx::acpi_config {

// The table for an `I2cDeviceRecord` with its resource entries; its checksum is left 0.
// EFI_INVALID_PARAMETER for a record that is cut short or would not give valid AML.
Result<Bytes> BuildI2cDeviceSsdt(ByteSpan record);

// For an `I2cDeviceList`. A bad record is skipped; the result is that of the last one.
EFI_STATUS InstallI2cDeviceSsdts(ByteSpan list);

// The section of `AcpiTableStorageFile` that has this OEM table id. 0 chooses none.
EFI_STATUS InstallStoredSsdt(uint64_t oemTableId);

}  // namespace qyx::acpi_config
