#include "platform/runtime/hob.h"

#include "platform/runtime/image.h"

namespace qyx {

Result<ByteSpan> FindGuidHob(const EFI_GUID& name, size_t skip) {
  const auto* position = static_cast<const uint8_t*>(FindConfigurationTable(HOB_LIST_GUID));
  while (position != nullptr) {
    const auto& header = *reinterpret_cast<const EFI_HOB_GENERIC_HEADER*>(position);
    if (header.HobType == EFI_HOB_TYPE_END_OF_HOB_LIST || header.HobLength < sizeof header)
      break;
    ByteReader hob{{position, header.HobLength}};
    if (header.HobType == EFI_HOB_TYPE_GUID_EXTENSION &&
        TRY(hob.Read<EFI_HOB_GUID_TYPE>()).Name == name && skip-- == 0)
      return hob.Rest();
    position += header.HobLength;
  }
  return EFI_NOT_FOUND;
}

EFI_BOOT_MODE GetBootMode() {
  const auto* first =
      static_cast<const EFI_HOB_HANDOFF_INFO_TABLE*>(FindConfigurationTable(HOB_LIST_GUID));
  return first != nullptr && first->Header.HobType == EFI_HOB_TYPE_HANDOFF
             ? first->BootMode
             : BOOT_WITH_FULL_CONFIGURATION;
}

}  // namespace qyx
