// From the manufacturing data and the firmware's versions to the PCDs of the SMBIOS records.
#pragma once

#include "tables/smbios_oem_data/settings.h"

namespace qyx::smbios_oem {

// What is missing or empty leaves its PCD at the default.
void LoadOemDataBlock(const Settings& settings);

}  // namespace qyx::smbios_oem
