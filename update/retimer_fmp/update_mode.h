// The states that the machine is in during an update. Each lasts as long as its object.
#pragma once

#include "platform/runtime/guard.h"

namespace qyx::retimer {

// LoadImage trusts the firmware's update certificate, and nothing else.
class [[nodiscard]] SecureFlashSetupMode : Pinned {
 public:
  SecureFlashSetupMode();
  ~SecureFlashSetupMode();

  // After a failure, a verdict of LoadImage is worth nothing.
  EFI_STATUS Status() const { return status_; }

 private:
  EFI_STATUS status_;
};

// The variable of this name tells other drivers of the update, and ResetSystem does nothing.
class [[nodiscard]] DevFwCapsuleUpdate : Pinned {
 public:
  DevFwCapsuleUpdate();
  ~DevFwCapsuleUpdate();

 private:
  decltype(EFI_RUNTIME_SERVICES::ResetSystem) savedResetSystem_ = nullptr;
};

}  // namespace qyx::retimer
