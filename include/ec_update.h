// Lets the embedded controller update its own firmware. The platform installs it in the
// boot-services and in the SMM database.
#pragma once

#include "platform/uefi/base.h"

namespace qyx {

struct EcUpdateProtocol {
  static constexpr EFI_GUID Guid = "10c61889-8d72-4704-9e97-16cbc8e1e3d4"_guid;

  EFI_STATUS(EFIAPI* Update)(EcUpdateProtocol* self);
};

}  // namespace qyx
