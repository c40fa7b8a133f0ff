#include "board/update/image_verification.h"

#include "include/secure_flash_mode.h"
#include "platform/runtime/protocol.h"
#include "platform/runtime/thunk.h"

namespace qyx::board {
namespace {

bool CanHostVerifyUpdates() {
  const auto secureBoot = ReadVariableAs<uint8_t>({u"SecureBoot", EFI_GLOBAL_VARIABLE});
  const Bytes enrolled = ReadVariable({u"db", EFI_IMAGE_SECURITY_DATABASE_GUID}).ValueOr({});
  const Bytes certificate = ReadVariable(SecureFlashCertDataVariable).ValueOr({});
  return secureBoot.ValueOr(0) == 1 && !std::ranges::search(enrolled, certificate).empty();
}

}  // namespace

EFI_STATUS ImageVerification::Start() {
  auto& security = *TRY(LocateProtocol<EFI_SECURITY2_ARCH_PROTOCOL>());
  host_ = security;
  security.FileAuthentication = StateThunk<&ImageVerification::Authenticate>;
  return EFI_SUCCESS;
}

EFI_STATUS ImageVerification::Authenticate(const EFI_SECURITY2_ARCH_PROTOCOL* self,
                                           const EFI_DEVICE_PATH_PROTOCOL* path, void* file,
                                           size_t size, BOOLEAN bootPolicy) const {
  const auto askHost = [&] { return host_.FileAuthentication(self, path, file, size, bootPolicy); };
  // Without a file, the question is whether a device may be connected.
  if (file == nullptr || !VariableExists(SecureFlashSetupModeVariable))
    return askHost();
  return CanHostVerifyUpdates() && Succeeded(askHost()) ? EFI_SUCCESS : EFI_SECURITY_VIOLATION;
}

}  // namespace qyx::board
