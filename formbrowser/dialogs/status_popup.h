// Tells the user how a password change has ended.
#pragma once

#include "platform/uefi/base.h"

namespace qyx::browser {

// The details that two of the statuses are shown with. They stay until the next password dialog.
struct PasswordDetails {
  // For EFI_NOT_FOUND.
  bool passwordEmpty = false;
  bool confirmationEmpty = false;
  bool confirmationDiffers = false;

  // For EFI_ACCESS_DENIED: it takes the master password, not that of the administrator.
  bool needsMaster = false;

  bool HasError() const { return passwordEmpty || confirmationEmpty || confirmationDiffers; }
};
PasswordDetails& BrowserPasswordDetails();

void ShowStatusPopup(EFI_STATUS status);

}  // namespace qyx::browser
