// Reading and writing a retimer's NVM. Whatever fails in the device is EFI_DEVICE_ERROR.
#pragma once

#include "platform/uefi/firmware_management.h"
#include "update/retimer_fmp/link/retimer_access.h"

namespace qyx::retimer {

// `progress` may be null, and its answer does not matter.
inline void ReportProgress(EFI_FIRMWARE_MANAGEMENT_UPDATE_IMAGE_PROGRESS progress, size_t percent) {
  if (progress != nullptr)
    (void)progress(percent);
}

// The whole dwords of an image that go into the NVM. EFI_INVALID_PARAMETER when the image says that
// they start beyond its end.
Result<ByteSpan> NvmDataOf(ByteSpan image);

// What `ReadRetimerVersion` gives once the retimer runs this image.
Result<uint32_t> NvmVersionOf(ByteSpan image);

// The 24 bits in which the NVM states its version.
Result<uint32_t> ReadRetimerVersion(RetimerAccess& retimer);

// The retimer keeps its old firmware until it has authenticated the new one, and then runs that.
// The progress rises from `from` to `to`.
EFI_STATUS WriteRetimerNvm(RetimerAccess& retimer, ByteSpan image,
                           EFI_FIRMWARE_MANAGEMENT_UPDATE_IMAGE_PROGRESS progress, size_t from,
                           size_t to);

}  // namespace qyx::retimer
