#include "tables/smbios_oem_data/oem_data_block.h"

#include <algorithm>

#include "include/platform_tables.h"
#include "library/ec/ec.h"
#include "library/flash_map/flash_map.h"
#include "platform/runtime/print.h"
#include "platform/runtime/protocol.h"
#include "tables/smbios_oem_data/pcd_text.h"

namespace qyx::smbios_oem {
namespace {

using namespace smbios_pcd;

// A text ends where the field does, at a terminator, or where the flash is still erased.
template <size_t Size>
AsciiView TextOf(const char (&field)[Size]) {
  const AsciiView text = ViewOf(field, Size);
  return text.substr(0, text.find('\xFF'));
}

template <size_t Size>
void SetPcdFromField(const Pcd<ByteSpan>& pcd, const char (&field)[Size]) {
  SetPcdText(pcd, TextOf(field), Size);
}

Result<std::array<uint8_t, 3>> EcReadVersion() {
  std::array<uint8_t, 3> version;
  TRY(EcCommand(MainEcChannel, ec_command::ReadVersion, {}, version));
  return version;
}

// In a version such as "ABCD41WW" the two digits are the minor release.
void SetReleasePcds(const Settings& settings, AsciiView version) {
  if (version.size() >= 8 && (version.substr(6, 2) == "WW" || version.substr(6, 2) == "CL"))
    (void)SetPcd(BiosMinorRelease, static_cast<uint8_t>(ParseDecimal(version.substr(4, 2))));

  uint8_t major = 0;
  uint8_t minor = 0;
  if (settings.OemEcVersion(major, minor) == EFI_MEDIA_CHANGED) {
    (void)SetPcd(EcMajorRelease, major);
    (void)SetPcd(EcMinorRelease, minor);
  }
}

OemDataBlock ReadBlock(const Settings& settings) {
  OemDataBlock block{};
  if (settings.OemReadDataBlock(block) != EFI_UNSUPPORTED)
    return block;
  const auto region = FdmGetRegion(OemDataRegion);
  return region && region->size >= sizeof block ? ReadMmioRecord<OemDataBlock>(region->base)
                                                : OemDataBlock{};
}

// The machine type without the model that follows it. Empty for a length that no type has.
AsciiView ProductOf(const OemDataBlock& block) {
  const AsciiView type = TextOf(block.machineType);
  switch (type.size()) {
    case 4:
    case 7:
    case 10:
      return type.substr(0, 4);
    case 5:
      return type;
    default:
      return {};
  }
}

// Without a machine type the SKU names the firmware by two characters of its version, so a
// version too short to have them leaves the SKU as it is.
void SetSkuPcd(AsciiView product, AsciiView name, AsciiView version) {
  char sku[255];
  if (!product.empty()) {
    SetPcdText(SystemSku, FormatTo(sku, "ORLEND_MT_%a_BU_tolm_FM_%a", product, name));
  } else if (version.size() > 2) {
    SetPcdText(SystemSku,
               FormatTo(sku, "ORLEND_BI_TOLMARK%c%c_BU_tolm_FM_%a", version[0], version[2], name));
  }
}

void SetIdentityPcds(const OemDataBlock& block) {
  SetPcdText(SystemProduct, ProductOf(block));
  SetPcdFromField(SystemVersion, block.version);
  SetPcdFromField(SystemSerial, block.serialNumber);
  if (std::ranges::any_of(block.uuid, [](uint8_t byte) { return byte != 0; }))
    (void)SetPcd(SystemUuid, block.uuid);
  SetPcdFromField(SystemFamily, block.family);
}

// This variant takes the SKU's last part from the block, so an empty one leaves the SKU's default.
void SetType1Pcds(const OemDataBlock& block, AsciiView version) {
  SetIdentityPcds(block);
  if (const AsciiView name = TextOf(block.version); !name.empty())
    SetSkuPcd(ProductOf(block), name, version);
}

// The family PCD always has a text, the block's or the build's, so the SKU is always written.
void SetType1PcdsAlt(const OemDataBlock& block, AsciiView version) {
  SetIdentityPcds(block);
  SetSkuPcd(ProductOf(block), GetPcdText(SystemFamily), version);
}

void SetType2Pcds(const OemDataBlock& block) {
  SetPcdFromField(BaseboardProduct, block.baseboardProduct);
  const AsciiView first = TextOf(block.baseboardVersion1);
  const AsciiView second = TextOf(block.baseboardVersion2);
  if (!first.empty() || !second.empty()) {
    constexpr size_t RestSize = sizeof block.baseboardVersion2 + sizeof " ";
    char version[sizeof block.baseboardVersion1 + RestSize];
    SetPcdText(BaseboardVersion, FormatTo(version, "%a %a", first, second),
               first.size() + RestSize);
    SetPcdFromField(BaseboardVersionSuffix, block.baseboardVersion2);
  }
  SetPcdFromField(BaseboardSerial, block.serialNumber);
  SetPcdFromField(BaseboardAssetTag, block.assetTag);
}

void SetType3Pcds(const OemDataBlock& block) {
  SetPcdFromField(ChassisVersion, block.version);
  SetPcdFromField(ChassisSerial, block.serialNumber);
  SetPcdFromField(ChassisAssetTag, block.assetTag);
}

void SetType200Pcd(const OemDataBlock& block) {
  SetPcdFromField(OemRecordMachineType, block.machineType);
}

}  // namespace

EFI_STATUS OemSvcReadOemDataBlock(OemDataBlock& block) {
  auto* source = FindProtocol<OemDataReadProtocol>();
  if (source == nullptr)
    return EFI_SUCCESS;
  block = {};
  for (const OemDataField& field : OemDataFields) {
    const EFI_GUID key = OemDataItemKey(field.item);
    size_t size = field.size;
    (void)source->Read(source, &key, &size, &MutableBytesOf(block)[field.offset]);
  }
  return EFI_MEDIA_CHANGED;
}

EFI_STATUS OemSvcGetEcVersion(uint8_t& major, uint8_t& minor) {
  // The controller answers three bytes. The release is taken from the last two, major then
  // minor, and the first is left out.
  const auto version = TRY(EcReadVersion());
  major = version[1];
  minor = version[2];
  return EFI_MEDIA_CHANGED;
}

void LoadOemDataBlock(const Settings& settings) {
  const AsciiString version = GetWidePcdText(FirmwareVersionPcd).ValueOr({});
  SetReleasePcds(settings, version);

  const OemDataBlock block = ReadBlock(settings);
  if (settings.platformType == 135 || settings.platformType == 137)
    SetType1Pcds(block, version);
  else
    SetType1PcdsAlt(block, version);
  SetType2Pcds(block);
  SetType3Pcds(block);
  SetType200Pcd(block);
}

}  // namespace qyx::smbios_oem
