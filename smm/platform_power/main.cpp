#include "smm/platform_power/platform_power.h"

EFI_STATUS qyx::ImageMain() {
  return StartOnce<platform_power::Driver>(platform_power::Settings{});
}
