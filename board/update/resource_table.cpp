#include "board/update/resource_table.h"

#include "include/capsule_delivery.h"
#include "library/capsule/firmware_resources.h"
#include "platform/runtime/protocol.h"

namespace qyx::board {
namespace {

using Fmp = EFI_FIRMWARE_MANAGEMENT_PROTOCOL;

EFI_SYSTEM_RESOURCE_ENTRY EntryFor(const EFI_FIRMWARE_IMAGE_DESCRIPTOR& image) {
  const bool isSystem = image.ImageTypeId == SystemFirmwareCapsuleGuid;
  return {.FwClass = image.ImageTypeId,
          .FwType = isSystem ? ESRT_FW_TYPE_SYSTEMFIRMWARE : ESRT_FW_TYPE_DEVICEFIRMWARE,
          .FwVersion = image.Version,
          .LowestSupportedFwVersion = image.LowestSupportedImageVersion,
          .LastAttemptVersion = image.LastAttemptVersion,
          .LastAttemptStatus = image.LastAttemptStatus};
}

Result<Vector<EFI_SYSTEM_RESOURCE_ENTRY>> CollectEntries() {
  Vector<EFI_SYSTEM_RESOURCE_ENTRY> entries;
  const auto handles = TRY(LocateHandles<Fmp>());
  for (EFI_HANDLE handle : handles) {
    const ImageInfo info = ReadImageInfo(*TRY(HandleProtocol<Fmp>(handle))).ValueOr({});
    for (size_t index = 0; const auto image = info.Descriptors().At(index); ++index)
      TRY(entries.Append(EntryFor(*image)));
  }
  return entries;
}

}  // namespace

EFI_STATUS ResourceTable::Start() {
  TRY(fmpInstalled_.CreateProtocolNotify(Fmp::Guid, TPL_CALLBACK, [this] { (void)Publish(); }));
  fmpInstalled_.Signal();
  return EFI_SUCCESS;
}

EFI_STATUS ResourceTable::Publish() {
  const auto entries = TRY(CollectEntries());
  if (entries.empty())
    return EFI_SUCCESS;
  const auto count = static_cast<uint32_t>(entries.size());
  const EFI_SYSTEM_RESOURCE_TABLE header{count, count,
                                         EFI_SYSTEM_RESOURCE_TABLE_FIRMWARE_RESOURCE_VERSION};
  Bytes table = TRY(ByteWriter{}.Write(header).WriteBytes(ContentOf(entries)).Finish());
  TRY(BootServices().InstallConfigurationTable(&EFI_SYSTEM_RESOURCE_TABLE_GUID, table.data()));
  table_ = std::move(table);
  return EFI_SUCCESS;
}

}  // namespace qyx::board
