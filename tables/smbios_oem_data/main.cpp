#include "tables/smbios_oem_data/smbios_oem_data.h"

EFI_STATUS qyx::ImageMain() { return StartOnce<smbios_oem::SmbiosOemData>(smbios_oem::Settings{}); }
