// The host's boot manager knows nothing of capsule files: it does not offer their delivery, and
// deletes an `OsIndications` that asks for it. This puts both right at the end of DXE.
#pragma once

#include "platform/runtime/event.h"

namespace qyx::board {

class DeliveryRequest {
 public:
  EFI_STATUS Start();

 private:
  void Remember();
  void Restore() const;

  Result<uint64_t> indications_ = EFI_NOT_FOUND;
  Event boardReady_;
  Event endOfDxe_;
};

}  // namespace qyx::board
