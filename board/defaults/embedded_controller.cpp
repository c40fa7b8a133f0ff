#include "board/defaults/defaults.h"
#include "include/pcd_tokens.h"

EFI_STATUS qyx::board::AddEmbeddedControllerDefaults(Defaults& defaults) {
  return defaults.Pcd(EcAccessPcd, true);
}
