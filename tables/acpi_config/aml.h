// The little of AML and of the resource descriptors (ACPI 6.3) that a device's SSDT needs.
// What would not be valid AML gives EFI_INVALID_PARAMETER.
#pragma once

#include "include/i2c_device_list.h"
#include "platform/runtime/bytes.h"

namespace qyx::acpi_config::aml {

// Name (name, ...)
EFI_STATUS WriteNamedString(ByteWriter& out, AsciiView name, AsciiView text);
void WriteNamedByte(ByteWriter& out, AsciiView name, uint8_t value);
EFI_STATUS WriteNamedBuffer(ByteWriter& out, AsciiView name, ByteSpan content);

// Method (name) { Return (value) }
void WriteConstantMethod(ByteWriter& out, AsciiView name, uint8_t value);

// External (\_SB.PCI0, DeviceObj)  Scope (\_SB.PCI0) { Device (name) { body } }
EFI_STATUS WriteDeviceUnderPciRoot(ByteWriter& out, AsciiView name, ByteSpan body);

// The descriptors of a resource template.
void WriteGpioConnection(ByteWriter& out, const GpioResourceEntry& entry);
EFI_STATUS WriteI2cConnection(ByteWriter& out, const I2cResourceEntry& entry);
void WriteEndTag(ByteWriter& out);

}  // namespace qyx::acpi_config::aml
