#include "update/retimer_fmp/update_mode.h"

#include "include/secure_flash_mode.h"
#include "platform/runtime/firmware_volume.h"

namespace qyx::retimer {
namespace {

EFI_STATUS EnsureAbsent(const VariableId& variable) {
  const EFI_STATUS status = DeleteVariable(variable);
  return status == EFI_NOT_FOUND ? EFI_SUCCESS : status;
}

EFI_STATUS LoadSecureFlashCertData() {
  const Bytes certificate = TRY(ReadFirmwareSection(SecureFlashCertFile));
  return WriteVariable(SecureFlashCertDataVariable, VolatileRuntimeAccess, certificate);
}

EFI_STATUS EnterSecureFlashSetupMode() {
  // The operating system can leave variables of these names, with a certificate of its own.
  TRY(EnsureAbsent(SecureFlashCertDataVariable));
  TRY(EnsureAbsent(SecureFlashSetupModeVariable));
  TRY(LoadSecureFlashCertData());
  return WriteVariable(SecureFlashSetupModeVariable, VolatileRuntimeAccess, BytesOf(uint8_t{0}));
}

void EFIAPI IgnoreReset(EFI_RESET_TYPE, EFI_STATUS, size_t, const void*) {}

// Gives the function that was there.
auto ReplaceResetSystem(decltype(EFI_RUNTIME_SERVICES::ResetSystem) function) {
  const auto previous = std::exchange(RuntimeServices().ResetSystem, function);
  UpdateTableCrc(RuntimeServices().Hdr);
  return previous;
}

}  // namespace

SecureFlashSetupMode::SecureFlashSetupMode() : status_(EnterSecureFlashSetupMode()) {}

SecureFlashSetupMode::~SecureFlashSetupMode() {
  (void)DeleteVariable(SecureFlashCertDataVariable);
  (void)DeleteVariable(SecureFlashSetupModeVariable);
}

DevFwCapsuleUpdate::DevFwCapsuleUpdate() {
  (void)DeleteVariable(DevFwCapsuleUpdateVariable);
  if (Succeeded(
          WriteVariable(DevFwCapsuleUpdateVariable, VolatileRuntimeAccess, BytesOf(uint8_t{1}))))
    savedResetSystem_ = ReplaceResetSystem(IgnoreReset);
}

DevFwCapsuleUpdate::~DevFwCapsuleUpdate() {
  (void)DeleteVariable(DevFwCapsuleUpdateVariable);
  if (savedResetSystem_ != nullptr)
    ReplaceResetSystem(savedResetSystem_);
}

}  // namespace qyx::retimer
