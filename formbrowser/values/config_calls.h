// The calls to the drivers that own the forms. Waypoint handlers can answer in a driver's place, or
// change its answer.
#pragma once

#include "platform/runtime/bytes.h"
#include "platform/runtime/string.h"
#include "platform/uefi/hii_protocols.h"

namespace qyx::browser {

struct ConfigAccessCall {
  EFI_BROWSER_ACTION action = 0;
  EFI_QUESTION_ID questionId = 0;
  uint8_t type = 0;
  MutableByteSpan value;  // The buffer for EFI_IFR_TYPE_BUFFER, else the 22 bytes of the union.
  EFI_GUID formSetGuid{};
  EFI_FORM_ID formId = 0;
};

// Gives the driver's action request.
Result<EFI_BROWSER_ACTION_REQUEST> CallConfigAccessCallback(
    EFI_HII_CONFIG_ACCESS_PROTOCOL& configAccess, const ConfigAccessCall& call);

// Gives the results.
Result<String> CallExtractConfig(const String& request);
EFI_STATUS CallRouteConfig(const String& configuration);

}  // namespace qyx::browser
