// Changes to the records that the platform has added.
#pragma once

#include "platform/uefi/smbios.h"
#include "tables/smbios_oem_data/settings.h"

namespace qyx::smbios_oem {

// Writes the OEM's identity into types 0 to 3. A record that is missing or too short is skipped,
// and so is a text that is empty or has no string in the record.
void UpdateBaseRecords(const EFI_SMBIOS_PROTOCOL& smbios, const Settings& settings);

void RemoveOemListedTypes(const EFI_SMBIOS_PROTOCOL& smbios, const Settings& settings);

}  // namespace qyx::smbios_oem
