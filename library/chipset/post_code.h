// PostCodeLibrary: progress codes for a debug card, or for whoever handles `PostCodeWaypoint`.
#pragma once

#include "platform/uefi/base.h"

namespace qyx {

struct PostCodeSettings {
  bool enabled = true;
  bool viaWaypoint = false;  // A handler that answers `SkipDefault` keeps the code from the port.
  uint16_t port = 0x80;
};

EFI_STATUS PostCodeLibConstructor(const PostCodeSettings& settings = {});

bool IsPostCodeEnabled();
// Sends the code whether enabled or not, and gives it back.
uint32_t PostCode(uint32_t code);

// What drivers call.
inline void ReportPostCode(uint32_t code) {
  if (IsPostCodeEnabled())
    PostCode(code);
}

}  // namespace qyx
