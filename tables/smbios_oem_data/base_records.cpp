#include "tables/smbios_oem_data/base_records.h"

#include <initializer_list>

#include "include/platform_tables.h"
#include "tables/smbios_oem_data/pcd_text.h"

namespace qyx::smbios_oem {
namespace {

using namespace smbios_pcd;

constexpr AsciiView Manufacturer = "ORLEND";

// The formatted areas, as far as they are used. A `StringNumber` counts from 1; 0 is no string.
using StringNumber = uint8_t;

struct BiosRecord {
  static constexpr EFI_SMBIOS_TYPE Type = EFI_SMBIOS_TYPE_BIOS_INFORMATION;

  EFI_SMBIOS_TABLE_HEADER header;
  StringNumber vendor;
  StringNumber version;
  uint16_t segment;
  StringNumber releaseDate;
  uint8_t romSize;
  uint64_t characteristics;
  uint16_t characteristicsExtension;
  uint8_t majorRelease;
  uint8_t minorRelease;
  uint8_t ecMajorRelease;
  uint8_t ecMinorRelease;
} PACKED;
static_assert(sizeof(BiosRecord) == 0x18);

struct SystemRecord {
  static constexpr EFI_SMBIOS_TYPE Type = EFI_SMBIOS_TYPE_SYSTEM_INFORMATION;

  EFI_SMBIOS_TABLE_HEADER header;
  StringNumber manufacturer;
  StringNumber product;
  StringNumber version;
  StringNumber serial;
  EFI_GUID uuid;
  uint8_t wakeUpType;
  StringNumber sku;
  StringNumber family;
} PACKED;
static_assert(sizeof(SystemRecord) == 0x1B);

struct BaseboardRecord {
  static constexpr EFI_SMBIOS_TYPE Type = EFI_SMBIOS_TYPE_BASEBOARD_INFORMATION;

  EFI_SMBIOS_TABLE_HEADER header;
  StringNumber manufacturer;
  StringNumber product;
  StringNumber version;
  StringNumber serial;
  StringNumber assetTag;
} PACKED;

struct ChassisRecord {
  static constexpr EFI_SMBIOS_TYPE Type = EFI_SMBIOS_TYPE_SYSTEM_ENCLOSURE;

  EFI_SMBIOS_TABLE_HEADER header;
  StringNumber manufacturer;
  uint8_t chassisType;
  StringNumber version;
  StringNumber serial;
  StringNumber assetTag;
} PACKED;

struct NewString {
  StringNumber number;
  AsciiView text;
};

Result<EFI_SMBIOS_TABLE_HEADER*> GetSmbiosRecordOfType(const EFI_SMBIOS_PROTOCOL& smbios,
                                                       EFI_SMBIOS_TYPE type) {
  EFI_SMBIOS_HANDLE handle = SMBIOS_HANDLE_PI_RESERVED;
  EFI_SMBIOS_TABLE_HEADER* record = nullptr;
  TRY(smbios.GetNext(&smbios, &handle, &type, &record, nullptr));
  return record;
}

// Null when there is none, or it is too short.
template <typename Record>
Record* FindRecord(const EFI_SMBIOS_PROTOCOL& smbios) {
  auto* header = GetSmbiosRecordOfType(smbios, Record::Type).ValueOr(nullptr);
  return header != nullptr && header->Length >= sizeof(Record) ? reinterpret_cast<Record*>(header)
                                                               : nullptr;
}

EFI_STATUS SmbiosSetString(const EFI_SMBIOS_PROTOCOL& smbios, EFI_SMBIOS_HANDLE handle,
                           size_t number, AsciiView text) {
  // An empty string would end the record's strings early.
  if (number == 0 || text.empty())
    return EFI_INVALID_PARAMETER;
  const AsciiString terminated = TRY(AsciiString::From(text));
  return smbios.UpdateString(&smbios, &handle, &number, terminated.CString());
}

// This may move the record, so it comes last, and takes copies of the numbers.
void SetStrings(const EFI_SMBIOS_PROTOCOL& smbios, EFI_SMBIOS_HANDLE handle,
                std::initializer_list<NewString> strings) {
  for (const NewString& string : strings)
    (void)SmbiosSetString(smbios, handle, string.number, string.text);
}

void UpdateSmbiosType0(const EFI_SMBIOS_PROTOCOL& smbios, BiosRecord& bios,
                       const Settings& settings) {
  bios.characteristics = BitField{48, 3}.With(bios.characteristics, settings.firstCharacteristic);
  bios.characteristics = BitField{51, 5}.With(bios.characteristics, settings.secondCharacteristic);
  bios.majorRelease = GetPcd(BiosMajorRelease).ValueOr(bios.majorRelease);
  bios.minorRelease = GetPcd(BiosMinorRelease).ValueOr(bios.minorRelease);
  bios.ecMajorRelease = GetPcd(EcMajorRelease).ValueOr(bios.ecMajorRelease);
  bios.ecMinorRelease = GetPcd(EcMinorRelease).ValueOr(bios.ecMinorRelease);
  SetStrings(smbios, bios.header.Handle,
             {{bios.vendor, Manufacturer},
              {bios.version, GetWidePcdText(FirmwareVersionPcd).ValueOr({})},
              {bios.releaseDate, GetWidePcdText(FirmwareReleaseDatePcd).ValueOr({})}});
}

void UpdateSmbiosType1(const EFI_SMBIOS_PROTOCOL& smbios, SystemRecord& system) {
  system.uuid = ReadAt<EFI_GUID>(GetPcd(SystemUuid).ValueOr({})).ValueOr(system.uuid);
  SetStrings(smbios, system.header.Handle,
             {{system.manufacturer, Manufacturer},
              {system.product, GetPcdText(SystemProduct)},
              {system.version, GetPcdText(SystemVersion)},
              {system.serial, GetPcdText(SystemSerial)},
              {system.sku, GetPcdText(SystemSku)},
              {system.family, GetPcdText(SystemFamily)}});
}

void UpdateSmbiosType2(const EFI_SMBIOS_PROTOCOL& smbios, const BaseboardRecord& baseboard) {
  SetStrings(smbios, baseboard.header.Handle,
             {{baseboard.manufacturer, Manufacturer},
              {baseboard.product, GetPcdText(BaseboardProduct)},
              {baseboard.version, GetPcdText(BaseboardVersion)},
              {baseboard.serial, GetPcdText(BaseboardSerial)},
              {baseboard.assetTag, GetPcdText(BaseboardAssetTag)}});
}

void UpdateSmbiosType3(const EFI_SMBIOS_PROTOCOL& smbios, ChassisRecord& chassis,
                       const Settings& settings) {
  chassis.chassisType = settings.chassisType;
  SetStrings(smbios, chassis.header.Handle,
             {{chassis.manufacturer, Manufacturer},
              {chassis.version, GetPcdText(ChassisVersion)},
              {chassis.serial, GetPcdText(ChassisSerial)},
              {chassis.assetTag, GetPcdText(ChassisAssetTag)}});
}

EFI_STATUS RemoveFirstOfType(const EFI_SMBIOS_PROTOCOL& smbios, EFI_SMBIOS_TYPE type) {
  return smbios.Remove(&smbios, TRY(GetSmbiosRecordOfType(smbios, type))->Handle);
}

}  // namespace

void UpdateBaseRecords(const EFI_SMBIOS_PROTOCOL& smbios, const Settings& settings) {
  if (auto* bios = FindRecord<BiosRecord>(smbios))
    UpdateSmbiosType0(smbios, *bios, settings);
  if (auto* system = FindRecord<SystemRecord>(smbios))
    UpdateSmbiosType1(smbios, *system);
  if (auto* baseboard = FindRecord<BaseboardRecord>(smbios))
    UpdateSmbiosType2(smbios, *baseboard);
  if (auto* chassis = FindRecord<ChassisRecord>(smbios))
    UpdateSmbiosType3(smbios, *chassis, settings);
}

void RemoveOemListedTypes(const EFI_SMBIOS_PROTOCOL& smbios, const Settings& settings) {
  RemovedTypes removed{};
  if (settings.OemRemovedTypes(removed) != EFI_MEDIA_CHANGED)
    return;
  for (size_t type = 0; type < removed.size(); ++type) {
    while (removed[type] == 1 &&
           Succeeded(RemoveFirstOfType(smbios, static_cast<EFI_SMBIOS_TYPE>(type)))) {
    }
  }
}

}  // namespace qyx::smbios_oem
