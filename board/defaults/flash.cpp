// The flash part, the flash device map, and the regions that the libraries read.
#include <array>

#include "board/defaults/defaults.h"
#include "board/defaults/flash_layout.h"
#include "include/firmware_info.h"
#include "include/flash_device.h"
#include "include/flash_device_map.h"
#include "include/pcd_tokens.h"
#include "include/variable_store.h"

namespace qyx::board {
namespace {

constexpr FlashDeviceMapEntry Region(EFI_GUID type, AddressRange range, EFI_GUID id = {}) {
  return {.type = type,
          .id = id,
          .offset = range.base - flash_layout::Window.base,
          .size = range.size,
          .attributes = 0};
}

constexpr std::array Regions = {
    Region(VariableStoreRegion, flash_layout::VariableStore),
    Region(UpdateMarkerRegion, flash_layout::UpdateMarker),
    Region(NvStorageExtraRegion, flash_layout::NvStorageExtra),
    Region(FactoryCopyRegion, flash_layout::FactoryStores, FactoryStoresId),
    Region(FactoryCopyRegion, flash_layout::FactoryKeyCopy, FactoryKeyCopyId),
    Region(OemDataRegion, flash_layout::OemData),
    Region(PasswordAreaRegion1, flash_layout::PasswordArea1),
    Region(PasswordAreaRegion2, flash_layout::PasswordArea2),
    Region(FirmwareInfoRegion, flash_layout::FirmwareInfo),
    Region(RomMapType3Region, flash_layout::RomMapType3, RomMapType3Id),
    Region(RomMapType3Region, flash_layout::WriteWindow, WriteWindowRegionId),
    Region(RomMapType1Region, flash_layout::RomMapType1),
    Region(RomMapType12Region, flash_layout::RomMapType12),
    Region(RomMapType0Region, flash_layout::RomMapType0),
};

Result<Bytes> DeviceMap() {
  FlashDeviceMapHeader header{.signature = FlashDeviceMapSignature,
                              .mapLength = sizeof(FlashDeviceMapHeader) + sizeof Regions,
                              .firstEntryOffset = sizeof(FlashDeviceMapHeader),
                              .entrySize = sizeof(FlashDeviceMapEntry),
                              .reserved = 0,
                              .flashBase = flash_layout::Window.base};
  header.reserved = static_cast<uint8_t>(-Sum8(BytesOf(header)));
  return ByteWriter{}.Write(header).Write(Regions).Finish();
}

// The part tells its own geometry through SFDP.
EFI_STATUS AddGenericPart(Defaults& defaults) {
  const auto define = [&](const EFI_GUID& space, ByteSpan value) {
    return defaults.Pcd(Pcd<ByteSpan>{space, GenericSpiDeviceId}, value);
  };
  TRY(define(FlashDeviceTokenSpace, BytesOf(FlashPartRecord{.interfaceType = FlashInterface::Spi,
                                                            .deviceId = GenericSpiDeviceId})));
  TRY(define(FlashDeviceCommandTokenSpace, BytesOf(SpiCommandBlock{.jedecIdLength = 3})));
  TRY(define(FlashDeviceNameTokenSpace, BytesOf("Generic")));
  TRY(define(FlashDeviceName2TokenSpace, BytesOf("SFDP part")));
  TRY(defaults.Pcd(DetectedFlashDevicePcd, 0));
  return defaults.Pcd(FlashBasePcd, flash_layout::Window.base);
}

Result<Bytes> FirmwareInfo() {
  using namespace firmware_info;
  ByteWriter writer;
  const auto at = [&](size_t offset) -> ByteWriter& {
    return writer.WriteZeros(offset - writer.Offset());
  };
  at(BuildDateOffset).Write(BcdDate{0x24, 0x03, 0x15});
  at(BuildTimeOffset).Write(BcdTime{0x09, 0x30, 0x00});
  at(VersionOffset).WriteString("ABCD41WW");
  at(ProductOffset).WriteString("Qyx Virtual Board");
  at(CoreVersionOffset).WriteString("01.00.00");
  at(TaggedAreaOffset).WriteBytes(ContentOf(ExtendedVersionTag)).WriteString("ABCD41WW (1.41)");
  writer.WriteBytes(ContentOf(ReleaseDateTag)).Write(BcdDate{0x24, 0x04, 0x01});
  return writer.Finish();
}

// Formatted and empty: the variables of the board are the host firmware's.
Result<Bytes> EmptyVariableStore() {
  constexpr size_t VolumeLengthOffset = 32;
  constexpr size_t VolumeSignatureOffset = 40;
  constexpr size_t HeaderLengthOffset = 48;
  constexpr VssStoreHeader Store{
      .signature = VssStoreHeader::ExpectedSignature,
      .fields = {.size = flash_layout::VariableStore.size - StoreImageVolumeHeaderSize,
                 .format = StoreHeaderFields::Formatted,
                 .state = StoreHeaderFields::Healthy}};
  return ByteWriter{}
      .WriteZeros(StoreImageVolumeHeaderSize)
      .Patch(VolumeLengthOffset, flash_layout::VariableStore.size)
      .Patch(VolumeSignatureOffset, "_FVH"_signature)
      .Patch(HeaderLengthOffset, uint16_t{StoreImageVolumeHeaderSize})
      .Write(Store)
      .Finish();
}

}  // namespace

EFI_STATUS AddFlashDefaults(Defaults& defaults) {
  TRY(defaults.Pcd(FlashDeviceMapPcd, TRY(DeviceMap())));
  TRY(AddGenericPart(defaults));
  TRY(defaults.Flash(flash_layout::FirmwareInfo, TRY(FirmwareInfo())));
  return defaults.Flash(flash_layout::VariableStore, TRY(EmptyVariableStore()));
}

}  // namespace qyx::board
