// A laptop that wakes by its power button and its clock only.
#include "board/defaults/defaults.h"

#include "include/platform_power.h"

namespace qyx::board {

EFI_STATUS AddPowerDefaults(Defaults& defaults) {
  TRY(defaults.Pcd(SleepServiceGatePcd, false));
  TRY(defaults.Pcd(SleepServiceModePcd, 0));
  TRY(defaults.Pcd(NoWakeCapabilityPcd, false));
  TRY(defaults.Pcd(WakePadPcd, 0));
  return defaults.Pcd(SleepGpePcd, false);
}

}  // namespace qyx::board
