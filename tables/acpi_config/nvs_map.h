// The content of the ACPI NVS area. Offsets and widths are shared with the platform's ASL code.
#pragma once

#include "tables/acpi_config/nvs_field.h"

namespace qyx::acpi_config {

// Written first. A field that neither table writes stays as the area was handed over.
std::span<const NvsSection> AcpiNvsDefaultsTable();
std::span<const NvsSection> AcpiNvsFieldMap();

inline void FillNvsDefaults(const NvsInputs& inputs, MutableByteSpan area) {
  WriteNvsSections(AcpiNvsDefaultsTable(), inputs, area);
}

inline void FillNvsFields(const NvsInputs& inputs, MutableByteSpan area) {
  WriteNvsSections(AcpiNvsFieldMap(), inputs, area);
}

}  // namespace qyx::acpi_config
