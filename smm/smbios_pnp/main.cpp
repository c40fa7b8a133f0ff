#include "smm/smbios_pnp/smbios_pnp.h"

EFI_STATUS qyx::ImageMain() { return smbios_pnp::SmbiosPnpEntry({}); }
