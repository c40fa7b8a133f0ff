// The firmware that can be updated, as firmware management instances and the ESRT describe it.
#pragma once

#include "platform/runtime/bytes.h"
#include "platform/uefi/firmware_management.h"

namespace qyx {

// An array of descriptors of any version, not owned.
struct ImageDescriptors {
  ByteSpan bytes;
  size_t count = 0;
  size_t stride = 0;

  // Fields that an older descriptor lacks are zero. Fails if the bytes do not hold it.
  Result<EFI_FIRMWARE_IMAGE_DESCRIPTOR> At(size_t index) const;
  // The first for the image type, or EFI_NOT_FOUND.
  Result<EFI_FIRMWARE_IMAGE_DESCRIPTOR> Find(const EFI_GUID& imageType) const;
};

// The answer of GetImageInfo.
struct ImageInfo {
  Bytes bytes;
  uint32_t descriptorVersion = 0;
  uint8_t descriptorCount = 0;
  size_t descriptorSize = 0;

  ImageDescriptors Descriptors() const { return {bytes, descriptorCount, descriptorSize}; }
};

// EFI_UNSUPPORTED if the instance asks for a buffer of less than `leastSize` bytes.
Result<ImageInfo> ReadImageInfo(EFI_FIRMWARE_MANAGEMENT_PROTOCOL& fmp, size_t leastSize = 0);

// Empty when there is no ESRT.
std::span<const EFI_SYSTEM_RESOURCE_ENTRY> SystemResources();

}  // namespace qyx
