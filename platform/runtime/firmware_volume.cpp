#include "platform/runtime/firmware_volume.h"

#include "platform/runtime/protocol.h"

namespace qyx {

Result<EFI_FIRMWARE_VOLUME2_PROTOCOL*> FindProtocolWithFile(const EFI_GUID& file) {
  const auto handles = TRY(LocateHandles<EFI_FIRMWARE_VOLUME2_PROTOCOL>());
  for (EFI_HANDLE handle : handles) {
    auto* volume = TRY(HandleProtocol<EFI_FIRMWARE_VOLUME2_PROTOCOL>(handle));
    size_t size = 0;
    EFI_FV_FILETYPE type = 0;
    uint32_t attributes = 0;
    uint32_t authentication = 0;
    if (Succeeded(
            volume->ReadFile(volume, &file, nullptr, &size, &type, &attributes, &authentication)))
      return volume;
  }
  return EFI_NOT_FOUND;
}

Result<Bytes> ReadFirmwareSection(const EFI_GUID& file, EFI_SECTION_TYPE type, size_t instance) {
  const auto* volume = TRY(FindProtocolWithFile(file));
  void* content = nullptr;
  size_t size = 0;
  uint32_t authentication = 0;
  TRY(volume->ReadSection(volume, &file, type, instance, &content, &size, &authentication));
  return Bytes::Adopt(static_cast<uint8_t*>(content), size);
}

}  // namespace qyx
