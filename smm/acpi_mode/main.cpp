#include "smm/acpi_mode/acpi_mode.h"

EFI_STATUS qyx::ImageMain() { return StartOnce<acpi_mode::Driver>(acpi_mode::Settings{}); }
