// The platform's SMM services that the flash tool interface calls. Each is an image state, where a
// host test finds it.
#pragma once

#include "board/devices/devices.h"
#include "include/lock_box.h"
#include "include/secure_flash.h"
#include "include/swap_address_range.h"
#include "include/tool_authentication.h"

namespace qyx::board {

// Has the secure flash's box, and no other.
class LockBox : public LockBoxProtocol {
 public:
  LockBox();

  uint8_t value = 0;

 private:
  EFI_STATUS Restore(const EFI_GUID* name, void* buffer, size_t* size) const;
  EFI_STATUS Update(const EFI_GUID* name, size_t offset, const void* data, size_t size);
};

// An empty password is not set.
class PasswordCheck : public PasswordCheckSmmProtocol {
 public:
  PasswordCheck();

  AsciiView supervisorPassword;
  AsciiView userPassword;

 private:
  EFI_STATUS GetStatus(BOOLEAN supervisor) const;
  EFI_STATUS Check(const void* data, uint32_t length, BOOLEAN supervisor) const;
};

// Locked at first, and then it refuses to swap.
class TopSwap : public SwapAddressRangeProtocol {
 public:
  TopSwap();

  bool isSwapped = false;
  bool isLocked = true;

 private:
  EFI_STATUS GetSwapState(BOOLEAN* swapped) const;
  EFI_STATUS SetSwapState(BOOLEAN swapped);
  EFI_STATUS GetLockState(uint8_t* lockState) const;
  EFI_STATUS SetSwapLock(uint8_t lockState, BOOLEAN locked);
};

// Each run of equal bytes becomes its length and its value, a byte each.
struct RunLengthCompression : ImageCompressProtocol {
  RunLengthCompression();
};

// These four, and the embedded controller's update.
EFI_STATUS StartFlashToolsSmm(Devices& devices);

}  // namespace qyx::board
