// Makes LoadImage honour `SecureFlashSetupMode`. The checking is the host firmware's, and that
// knows only the Secure Boot database. So in this mode an image loads only if Secure Boot is on,
// the certificate in `SecureFlashCertData` is enrolled, and the host accepts the image.
#pragma once

#include "platform/runtime/result.h"
#include "platform/uefi/security.h"

namespace qyx::board {

class ImageVerification {
 public:
  EFI_STATUS Start();

 private:
  EFI_STATUS Authenticate(const EFI_SECURITY2_ARCH_PROTOCOL* self,
                          const EFI_DEVICE_PATH_PROTOCOL* path, void* file, size_t size,
                          BOOLEAN bootPolicy) const;

  EFI_SECURITY2_ARCH_PROTOCOL host_{};
};

}  // namespace qyx::board
