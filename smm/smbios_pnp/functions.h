// The functions 50h to 57h.
#pragma once

#include "smm/smbios_pnp/caller.h"
#include "smm/smbios_pnp/gpnv.h"
#include "smm/smbios_pnp/structure_table.h"

namespace qyx::smbios_pnp {

struct Call {
  const Caller& caller;
  uint64_t block;  // The linear address of the parameter block.
  StructureTable& table;
  const GpnvStore& gpnv;
};

// Unless every pointer that the function needs is accepted, nothing is written.
PnpResult RunFunction(const Call& call);

}  // namespace qyx::smbios_pnp
