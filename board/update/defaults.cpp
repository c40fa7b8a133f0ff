#include "board/defaults/defaults.h"

#include "include/retimer.h"

namespace qyx::board {

EFI_STATUS AddUpdateDefaults(Defaults& defaults) {
  return defaults.Pcd(RetimerLowestVersionPcd, 200);
}

}  // namespace qyx::board
