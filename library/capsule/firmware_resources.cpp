#include "library/capsule/firmware_resources.h"

#include "platform/runtime/image.h"

namespace qyx {

Result<EFI_FIRMWARE_IMAGE_DESCRIPTOR> ImageDescriptors::At(size_t index) const {
  if (stride == 0 || index >= std::min(count, bytes.size() / stride))
    return EFI_NOT_FOUND;
  EFI_FIRMWARE_IMAGE_DESCRIPTOR descriptor{};
  const ByteSpan known = bytes.subspan(index * stride, std::min(stride, sizeof descriptor));
  TRY(WriteBytesAt(MutableBytesOf(descriptor), 0, known));
  return descriptor;
}

Result<EFI_FIRMWARE_IMAGE_DESCRIPTOR> ImageDescriptors::Find(const EFI_GUID& imageType) const {
  for (size_t index = 0;; ++index) {
    const auto descriptor = TRY(At(index));
    if (descriptor.ImageTypeId == imageType)
      return descriptor;
  }
}

Result<ImageInfo> ReadImageInfo(EFI_FIRMWARE_MANAGEMENT_PROTOCOL& fmp, size_t leastSize) {
  ImageInfo info;
  size_t size = 0;
  uint32_t packageVersion = 0;
  char16_t* packageVersionName = nullptr;
  const auto ask = [&] {
    auto* buffer = reinterpret_cast<EFI_FIRMWARE_IMAGE_DESCRIPTOR*>(info.bytes.data());
    return fmp.GetImageInfo(&fmp, &size, buffer, &info.descriptorVersion, &info.descriptorCount,
                            &info.descriptorSize, &packageVersion, &packageVersionName);
  };

  if (ask() != EFI_BUFFER_TOO_SMALL)
    return EFI_NOT_FOUND;
  if (size < leastSize)
    return EFI_UNSUPPORTED;
  TRY(info.bytes.Resize(size));
  TRY(ask());
  FreePool(packageVersionName);
  info.bytes.Truncate(size);
  return info;
}

std::span<const EFI_SYSTEM_RESOURCE_ENTRY> SystemResources() {
  const auto* table = static_cast<EFI_SYSTEM_RESOURCE_TABLE*>(
      FindConfigurationTable(EFI_SYSTEM_RESOURCE_TABLE_GUID));
  if (table == nullptr)
    return {};
  return {reinterpret_cast<const EFI_SYSTEM_RESOURCE_ENTRY*>(table + 1), table->FwResourceCount};
}

}  // namespace qyx
