// Identifies the Super I/O chip.
#pragma once

#include "tables/acpi_config/nvs_inputs.h"

namespace qyx::acpi_config {

SuperIo ProbeSuperIo();

}  // namespace qyx::acpi_config
