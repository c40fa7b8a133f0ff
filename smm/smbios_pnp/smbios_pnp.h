// SmbiosPnpSmm: one image that is started twice. In SMM it serves the calls of
// include/smbios_pnp.h; in DXE it only tells SMM where the SMBIOS tables are.
#pragma once

#include "smm/smbios_pnp/caller.h"
#include "smm/smbios_pnp/gpnv.h"
#include "smm/smbios_pnp/structure_table.h"

namespace qyx::smbios_pnp {

// Starts the half that belongs to the image's phase.
EFI_STATUS SmbiosPnpEntry(const Settings& settings);

class Service {
 public:
  explicit Service(const Settings& settings) : settings_(settings) {}

  EFI_STATUS Start();

 private:
  void OnLegacyBoot() { legacyBoot_ = true; }
  EFI_STATUS ReceiveEntryPoints(EFI_HANDLE, const void*, void* message, size_t* size);
  EFI_STATUS PnpSmbiosSwSmiHandler();

  Settings settings_;
  SmramMap smram_;
  StructureTable table_{settings_, smram_};
  GpnvStore gpnv_;
  bool legacyBoot_ = false;

  SmmProtocolNotify legacyBootNotify_;
  SoftwareSmi smi_;
};

}  // namespace qyx::smbios_pnp
