#include "tables/acpi_config/acpi_config.h"

EFI_STATUS qyx::ImageMain() { return StartOnce<acpi_config::AcpiConfig>(acpi_config::Settings{}); }
