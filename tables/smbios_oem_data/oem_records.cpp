#include "tables/smbios_oem_data/oem_records.h"

#include <initializer_list>

#include "include/platform_tables.h"
#include "include/setup_variable.h"
#include "tables/smbios_oem_data/password_area.h"
#include "tables/smbios_oem_data/pcd_text.h"

namespace qyx::smbios_oem {
namespace {

struct HardwareSecurityRecord {
  static constexpr uint8_t AdministratorPassword = Bit(2);
  static constexpr uint8_t PowerOnPassword = Bit(6);

  EFI_SMBIOS_TABLE_HEADER header{EFI_SMBIOS_TYPE_HARDWARE_SECURITY, sizeof(HardwareSecurityRecord)};
  uint8_t settings = 0;
} PACKED;
static_assert(sizeof(HardwareSecurityRecord) == 5);

struct OemType200Record {
  EFI_SMBIOS_TABLE_HEADER header{0xC8, sizeof(OemType200Record)};
  uint8_t nameString;
  uint8_t machineTypeString;
  uint8_t platformTypeHundreds;
  uint8_t platformTypeRest;
  uint8_t firstPcdBytes[4];
  uint8_t smiCommandPort;
  uint8_t fixedByte = 0x80;
  uint8_t lastPcdBytes[2];
} PACKED;
static_assert(sizeof(OemType200Record) == 16);

struct TokenRecord {
  EFI_SMBIOS_TABLE_HEADER header{SmbiosAddRecordProtocol::TokenRecordType, sizeof(TokenRecord)};
  uint8_t tokenString = 1;
} PACKED;
static_assert(sizeof(TokenRecord) == 5);

struct VendorRecord {
  EFI_SMBIOS_TABLE_HEADER header{SmbiosAddRecordProtocol::VendorRecordType, sizeof(VendorRecord)};
  uint16_t marker = 0xACAC;
  uint16_t pciVendorId;
  VendorData data;
} PACKED;
static_assert(sizeof(VendorRecord) == 18);

// Empty strings are left out, and take no number.
EFI_STATUS AddRecord(const EFI_SMBIOS_PROTOCOL& smbios, ByteSpan formatted,
                     std::initializer_list<AsciiView> strings = {}) {
  ByteWriter writer;
  writer.WriteBytes(formatted);
  for (AsciiView text : strings) {
    if (!text.empty())
      writer.WriteString(text);
  }
  writer.WriteZeros(writer.Offset() == formatted.size() ? 2 : 1);

  const Bytes record = TRY(writer.Finish());
  EFI_SMBIOS_HANDLE handle = SMBIOS_HANDLE_PI_RESERVED;
  return smbios.Add(&smbios, nullptr, &handle,
                    reinterpret_cast<const EFI_SMBIOS_TABLE_HEADER*>(record.data()));
}

bool HasAdministratorPassword() {
  PasswordEntry entry;
  const bool valid = Succeeded(ReadPasswordEntry(0, entry)) && IsPasswordEntryValid(entry);
  Wipe(entry.data(), entry.size());
  return valid;
}

bool HasPowerOnPassword() {
  std::array<uint8_t, SetupVariable.size> setup{};
  return Succeeded(ReadVariableInto(SetupVariable, setup)) &&
         *SetupFields.powerOnPassword.In(setup) == PowerOnPassword::Enabled;
}

}  // namespace

EFI_STATUS AddHardwareSecurityRecord(const EFI_SMBIOS_PROTOCOL& smbios) {
  HardwareSecurityRecord record;
  if (HasAdministratorPassword())
    record.settings |= HardwareSecurityRecord::AdministratorPassword;
  if (HasPowerOnPassword())
    record.settings |= HardwareSecurityRecord::PowerOnPassword;
  return AddRecord(smbios, BytesOf(record));
}

EFI_STATUS AddOemType200Record(const EFI_SMBIOS_PROTOCOL& smbios, const Settings& settings) {
  const AsciiView name = GetPcdText(smbios_pcd::OemRecordName);
  const AsciiView machineType = GetPcdText(smbios_pcd::OemRecordMachineType);
  uint8_t stringCount = 0;
  auto numberFor = [&](AsciiView text) -> uint8_t { return text.empty() ? 0 : ++stringCount; };
  auto byte = [](size_t index) { return GetPcd(smbios_pcd::OemRecordBytes[index]).ValueOr(0); };

  const OemType200Record record{
      .nameString = numberFor(name),
      .machineTypeString = numberFor(machineType),
      .platformTypeHundreds = static_cast<uint8_t>(settings.platformType / 100),
      .platformTypeRest = static_cast<uint8_t>(settings.platformType % 100),
      .firstPcdBytes = {byte(0), byte(1), byte(2), byte(3)},
      .smiCommandPort = settings.smiCommandPort,
      .lastPcdBytes = {byte(4), byte(5)},
  };
  return AddRecord(smbios, BytesOf(record), {name, machineType});
}

EFI_STATUS AddTokenRecord(const EFI_SMBIOS_PROTOCOL& smbios, const Settings& settings) {
  return AddRecord(smbios, BytesOf(TokenRecord{}), {settings.token});
}

EFI_STATUS AddVendorRecord(const EFI_SMBIOS_PROTOCOL& smbios, const Settings& settings,
                           const VendorData& data) {
  return AddRecord(smbios,
                   BytesOf(VendorRecord{.pciVendorId = settings.pciVendorId, .data = data}));
}

}  // namespace qyx::smbios_oem
