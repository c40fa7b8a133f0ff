// The tokens that `AcpiConfigDxe` copies into the NVS area. They describe pads and slots that this
// board lacks, so they start as 0; the topics in the board's later folders may give them a value.
#include "board/defaults/defaults.h"
#include "include/pcd_tokens.h"
#include "tables/acpi_config/nvs_map.h"

namespace qyx::board {
namespace {

using acpi_config::NvsSource;

EFI_STATUS DefineTokenOf(const NvsSource& source, Defaults& defaults) {
  switch (source.kind) {
    case NvsSource::Kind::PcdBoolean:
      return defaults.Pcd(Pcd<bool>{PlatformPcdTokenSpace, source.number}, false);
    case NvsSource::Kind::Pcd8:
      return defaults.Pcd(Pcd<uint8_t>{PlatformPcdTokenSpace, source.number}, 0);
    case NvsSource::Kind::Pcd16:
      return defaults.Pcd(Pcd<uint16_t>{PlatformPcdTokenSpace, source.number}, 0);
    case NvsSource::Kind::Pcd32:
      return defaults.Pcd(Pcd<uint32_t>{PlatformPcdTokenSpace, source.number}, 0);
    default:
      return EFI_SUCCESS;
  }
}

}  // namespace

EFI_STATUS AddNvsPcdsDefaults(Defaults& defaults) {
  for (const acpi_config::NvsSection& section : acpi_config::AcpiNvsFieldMap()) {
    for (const acpi_config::NvsRow& row : section.rows)
      TRY(DefineTokenOf(row.source, defaults));
  }
  return EFI_SUCCESS;
}

}  // namespace qyx::board
