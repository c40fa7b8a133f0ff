// The PCDs of the form browser and the display engine.
#include "board/defaults/defaults.h"
#include "include/browser_pcds.h"

namespace qyx::board {

EFI_STATUS AddBrowserDefaults(Defaults& defaults) {
  for (const auto& flag : {DialogInUseFlag, ConfirmationDialogFlag, WarningDialogFlag,
                           NoticeDialogFlag, SuccessDialogFlag, FailureDialogFlag, DialogStyleFlag,
                           HaltDialogFlag, HotKeyExitFlag, HiddenPagesPcd})
    TRY(defaults.Pcd(flag, false));
  return EFI_SUCCESS;
}

}  // namespace qyx::board
