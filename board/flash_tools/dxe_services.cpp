#include "board/flash_tools/dxe_services.h"

#include "board/defaults/flash_layout.h"
#include "board/flash_tools/ec_update.h"
#include "include/flash_map_hob.h"
#include "include/secure_flash.h"
#include "platform/runtime/image.h"
#include "platform/uefi/hob.h"

namespace qyx::board {
namespace {

constexpr std::pair<uint8_t, AddressRange> FlashAreas[] = {
    {0x01, flash_layout::RomMapType3},    {0x0B, flash_layout::VariableStore},
    {0x10, flash_layout::RomMapType1},    {0x0F, flash_layout::UpdateMarker},
    {0x0E, flash_layout::NvStorageExtra}, {0x00, flash_layout::RomMapType0},
};

// The host's list has no room to grow, so a longer copy takes its place.
EFI_STATUS AddFlashMapHobs() {
  ByteWriter writer;
  const auto* header = static_cast<EFI_HOB_GENERIC_HEADER*>(FindConfigurationTable(HOB_LIST_GUID));
  while (header->HobType != EFI_HOB_TYPE_END_OF_HOB_LIST) {
    writer.WriteBytes(BytesAt(header, header->HobLength));
    header = PointerTo<EFI_HOB_GENERIC_HEADER>(AddressOf(header) + header->HobLength);
  }

  constexpr uint16_t DataSize = AlignUp(sizeof(FlashMapHob), 8);
  constexpr EFI_HOB_GUID_TYPE AreaHeader{
      {EFI_HOB_TYPE_GUID_EXTENSION, sizeof(EFI_HOB_GUID_TYPE) + DataSize}, FlashMapHob::Guid};
  for (const auto& [type, range] : FlashAreas) {
    const FlashMapHob area{.type = type,
                           .address = static_cast<uint32_t>(range.base),
                           .size = static_cast<uint32_t>(range.size)};
    writer.Write(AreaHeader).Write(area).WriteZeros(DataSize - sizeof area);
  }

  const size_t endOffset = writer.Offset();
  Bytes list = TRY(writer.Write(*header).Finish());
  TRY(WriteAt(list, offsetof(EFI_HOB_HANDOFF_INFO_TABLE, EfiEndOfHobList),
              AddressOf(list.data()) + endOffset));
  return BootServices().InstallConfigurationTable(&HOB_LIST_GUID, list.Release());
}

EFI_STATUS MakeStagingArea() {
  EFI_PHYSICAL_ADDRESS address = 0;
  TRY(BootServices().AllocatePages(AllocateAnyPages, EfiReservedMemoryType,
                                   StagingAreaSize / EFI_PAGE_SIZE, &address));
  return WriteVariable(SecureFlashInfoVariable, NonVolatileRuntimeAccess,
                       BytesOf(SecureFlashInfo{.size = StagingAreaSize, .address = address}));
}

}  // namespace

EFI_STATUS StartFlashToolsDxe(Devices& devices) {
  TRY(AddFlashMapHobs());
  TRY(MakeStagingArea());
  return StartOnce<EcUpdate>(devices.ec);
}

}  // namespace qyx::board
