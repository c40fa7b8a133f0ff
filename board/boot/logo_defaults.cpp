// The PCDs of the logo policy.
#include "board/defaults/defaults.h"
#include "include/badging.h"

namespace qyx::board {

EFI_STATUS AddLogoDefaults(Defaults& defaults) {
  for (const auto& flag : {CustomLogoPcd, LogoOverridePcd, LogoOverrideOptionPcd})
    TRY(defaults.Pcd(flag, false));
  return defaults.Pcd(LogoOverrideFilePcd, BytesOf(EFI_GUID{}));
}

}  // namespace qyx::board
