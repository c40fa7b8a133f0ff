// Which of the PCH's devices exist, and which of them the setup choices enable.
#pragma once

#include <optional>

#include "platform/hardware/pci.h"
#include "tables/acpi_config/nvs_inputs.h"

namespace qyx::acpi_config {

// `DevicePresenceAdjustments`: clears the platform setup bytes of the devices that are not there.
void ApplyDevicePresenceAdjustments(SetupCopies& setup);

uint64_t BuildDeviceEnableMask(const SetupCopies& setup);

// Nothing when the controller does not answer.
std::optional<uint8_t> ReadSataConfigByte();

enum class SerialGroup : uint8_t { A, B, C };

// Device and function are 255 for an index beyond the group.
PciFunction SerialController(SerialGroup group, uint8_t index);

// Function 0 must stay on while its device has other functions, or PCI would not find them.
bool SerialControllerKeptOn(SerialGroup group, uint8_t index);

}  // namespace qyx::acpi_config
