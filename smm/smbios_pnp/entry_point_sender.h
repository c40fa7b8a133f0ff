// The DXE half: SMM cannot look into the system table once the SMBIOS tables are final.
#pragma once

#include "include/smbios_pnp.h"
#include "platform/runtime/event.h"
#include "smm/smbios_pnp/settings.h"

namespace qyx::smbios_pnp {

class EntryPointSender {
 public:
  explicit EntryPointSender(const Settings& settings) : settings_(settings) {}

  EFI_STATUS Start();

 private:
  EFI_STATUS SendEntryPointsToSmm();

  Settings settings_;
  Owned<SmbiosEntryPointMessage> message_;
  Event readyToBoot_;
};

}  // namespace qyx::smbios_pnp
