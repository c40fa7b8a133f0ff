// The way into the browser.
#pragma once

#include "platform/uefi/hii_protocols.h"

namespace qyx::browser {

// The member of EFI_FORM_BROWSER2_PROTOCOL. A driver's callback may call it again.
EFI_STATUS EFIAPI SendForm(const EFI_FORM_BROWSER2_PROTOCOL* self, const EFI_HII_HANDLE* handles,
                           size_t handleCount, const EFI_GUID* formSetGuid, EFI_FORM_ID formId,
                           const EFI_SCREEN_DESCRIPTOR* screenDimensions,
                           EFI_BROWSER_ACTION_REQUEST* actionRequest);

}  // namespace qyx::browser
