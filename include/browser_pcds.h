// The dynamic PCDs that the form browser shares with the display engines and the platform.
#pragma once

#include "include/pcd_tokens.h"

namespace qyx {

// The browser sets these around each dialog. An engine chooses title and picture by them.
inline constexpr Pcd<bool> DialogInUseFlag{KernelPcdTokenSpace, 0x30020001};
inline constexpr Pcd<bool> ConfirmationDialogFlag{KernelPcdTokenSpace, 0x30020002};
inline constexpr Pcd<bool> WarningDialogFlag{KernelPcdTokenSpace, 0x30020003};
inline constexpr Pcd<bool> NoticeDialogFlag{KernelPcdTokenSpace, 0x30020004};
inline constexpr Pcd<bool> SuccessDialogFlag{KernelPcdTokenSpace, 0x30020006};
inline constexpr Pcd<bool> FailureDialogFlag{KernelPcdTokenSpace, 0x30020007};
inline constexpr Pcd<bool> DialogStyleFlag{KernelPcdTokenSpace, 0x30020008};

// Set by the platform: a dialog is drawn, and nobody waits for an answer.
inline constexpr Pcd<bool> HaltDialogFlag{KernelPcdTokenSpace, 0x30000003};

// Set by a hot key's callback: leave the browser, not just the form.
inline constexpr Pcd<bool> HotKeyExitFlag{KernelPcdTokenSpace, 0x30020005};

// Set by the platform: the access code in the CMOS may unlock the hidden setup pages.
inline constexpr Pcd<bool> HiddenPagesPcd{LibraryPcdTokenSpace, 0x18656202};

}  // namespace qyx
