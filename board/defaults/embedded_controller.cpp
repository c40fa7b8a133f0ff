#include "board/defaults/defaults.h"
#include "include/pcd_tokens.h"

namespace qyx::board {

EFI_STATUS AddEmbeddedControllerDefaults(Defaults& defaults) {
  return defaults.Pcd(EcAccessPcd, true);
}

}  // namespace qyx::board
