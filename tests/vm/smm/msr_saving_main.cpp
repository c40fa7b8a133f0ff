// PlatformPowerSmm as a platform would build it that lists an MSR.
#include "smm/platform_power/platform_power.h"

EFI_STATUS qyx::ImageMain() {
  static constexpr uint16_t SysenterStack[] = {0x175};
  return StartOnce<platform_power::Driver>(
      platform_power::Settings{.chipsetState = {.msrs = SysenterStack}});
}
