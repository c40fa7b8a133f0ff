// The laptop's identity and its touch pad.
#include "board/defaults/defaults.h"

#include "board/defaults/flash_layout.h"
#include "include/i2c_device_list.h"
#include "include/oem_data.h"
#include "include/platform_tables.h"

namespace qyx::board {
namespace {

consteval uint64_t TableId(const char (&text)[9]) {
  uint64_t id = 0;
  for (size_t i = 0; i < 8; ++i)
    id |= static_cast<uint64_t>(text[i]) << 8 * i;
  return id;
}

constexpr OemDataBlock ManufacturingData{
    .version = "ProductA",
    .serialNumber = "QX0012AB",
    .uuid = {0x4C, 0x7A, 0x1E, 0x93, 0x52, 0x0D, 0x68, 0x4B, 0xA1, 0x37, 0x5F, 0xC4, 0x29, 0x8E,
             0x06, 0xD3},
    .baseboardProduct = "20XYA001WW",
    .family = "FamB",
    .assetTag = "No asset tag",
    .baseboardVersion1 = "V1",
    .baseboardVersion2 = "Virtual board",
    .machineType = "20XY",
};

struct TouchPad {
  I2cDeviceRecord device{
      .header = {.Length = sizeof(TouchPad),
                 .OemId = {'O', 'R', 'L', 'E', 'N', 'D'},
                 .OemTableId = TableId("TouchPad")},
      .name = {'T', 'P', 'A', 'D'},
      .hardwareId = {'O', 'R', 'L', 'N', '0', '0', '0', '1'},
      .compatibleId = "PNP0C50",
      .uniqueId = 1,
      .status = I2cDeviceRecord::Present,
      .resourceCount = 2,
  };
  GpioResourceEntry interrupt{.pin = 0x35, .use = GpioResourceEntry::Use::Interrupt};
  I2cResourceEntry bus{.slaveAddress = 0x15, .speed = 400'000, .controller = 1};
};

struct DeviceList {
  I2cDeviceListHeader header{.enable = 1, .recordCount = 1};
  TouchPad touchPad;
};

EFI_STATUS AddAcpiDefaults(Defaults& defaults) {
  TRY(defaults.Pcd(AcpiOemIdPcd, BytesOf("ORLEND")));
  TRY(defaults.Pcd(AcpiOemTableIdPcd, TableId("QYXBOARD")));
  TRY(defaults.Pcd(I2cDeviceList, BytesOf(DeviceList{})));
  TRY(defaults.Pcd(StoredSsdtIdPcd, TableId("Convertb")));
  TRY(defaults.Pcd(BoardFeaturesPcd, true));
  TRY(defaults.Pcd(BoardTableAddressPcd, 0));
  TRY(defaults.Pcd(BoardTableSizePcd, 0));
  // One of the tokens that are only copied has a value, to be followed into the NVS area.
  return defaults.Pcd(Pcd<uint32_t>{PlatformPcdTokenSpace, 0x100200}, 0x09020011);
}

EFI_STATUS AddSmbiosDefaults(Defaults& defaults) {
  using namespace smbios_pcd;
  TRY(defaults.Pcd(FirmwareVersionPcd, BytesOf(u"ABCD41WW")));
  TRY(defaults.Pcd(FirmwareReleaseDatePcd, BytesOf(u"12/31/2021")));
  TRY(defaults.Pcd(BiosMajorRelease, 1));
  for (const auto& release : {BiosMinorRelease, EcMajorRelease, EcMinorRelease})
    TRY(defaults.Pcd(release, 0xFF));
  for (const auto& text :
       {SystemProduct, SystemVersion, SystemSerial, SystemSku, SystemFamily, BaseboardProduct,
        BaseboardVersion, BaseboardSerial, BaseboardAssetTag, BaseboardVersionSuffix,
        ChassisVersion, ChassisSerial, ChassisAssetTag, OemRecordMachineType})
    TRY(defaults.Pcd(text, BytesOf("")));
  TRY(defaults.Pcd(SystemUuid, BytesOf(EFI_GUID{})));
  TRY(defaults.Pcd(OemRecordName, BytesOf("Qyx")));
  for (const auto& byte : OemRecordBytes)
    TRY(defaults.Pcd(byte, 0));
  return defaults.Flash(flash_layout::OemData, BytesOf(ManufacturingData));
}

}  // namespace

EFI_STATUS AddTablesDefaults(Defaults& defaults) {
  TRY(AddAcpiDefaults(defaults));
  return AddSmbiosDefaults(defaults);
}

}  // namespace qyx::board
