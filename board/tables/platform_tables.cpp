#include "board/tables/platform_tables.h"

#include <algorithm>
#include <initializer_list>

#include "library/flash_map/flash_map.h"
#include "platform/hardware/io.h"
#include "platform/runtime/bytes.h"
#include "platform/runtime/protocol.h"
#include "platform/uefi/smbios.h"

namespace qyx::board {
namespace {

struct BaseRecord {
  EFI_SMBIOS_TYPE type;
  size_t stringCount;
  std::initializer_list<uint8_t> fields;  // After the header, as in SMBIOS 3.3.
};

// clang-format off
constexpr BaseRecord BaseRecords[] = {
    {EFI_SMBIOS_TYPE_BIOS_INFORMATION, 3, {
        1, 2, 0x00, 0xE0, 3, 0xBF,        // Vendor, version, segment, date, 12 MB.
        0x80, 0x08, 0, 0, 0, 0, 0, 0,     // PCI; can be flashed.
        0x01, 0x08,                       // ACPI; UEFI.
        0xFF, 0xFF, 0xFF, 0xFF}},         // No releases.
    {EFI_SMBIOS_TYPE_SYSTEM_INFORMATION, 6, {
        1, 2, 3, 4,
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // No UUID.
        6, 5, 6}},                        // Woken by the power switch; SKU, family.
    {EFI_SMBIOS_TYPE_BASEBOARD_INFORMATION, 5, {
        1, 2, 3, 4, 5,
        0x09, 0, 0, 0, 0x0A, 0}},         // A replaceable motherboard.
    {EFI_SMBIOS_TYPE_SYSTEM_ENCLOSURE, 4, {
        1, 0x02, 2, 3, 4,                 // Of unknown type.
        3, 3, 3, 3}},                     // Safe, with no security status.
};
// clang-format on

// The host has made records of the emulator's machine.
EFI_STATUS ReplaceRecord(const EFI_SMBIOS_PROTOCOL& smbios, const BaseRecord& base) {
  EFI_SMBIOS_HANDLE handle = SMBIOS_HANDLE_PI_RESERVED;
  EFI_SMBIOS_TABLE_HEADER* existing = nullptr;
  if (Succeeded(smbios.GetNext(&smbios, &handle, &base.type, &existing, nullptr)))
    TRY(smbios.Remove(&smbios, handle));

  ByteWriter writer;
  const auto length = static_cast<uint8_t>(sizeof(EFI_SMBIOS_TABLE_HEADER) + base.fields.size());
  writer.Write(EFI_SMBIOS_TABLE_HEADER{base.type, length}).WriteBytes(base.fields);
  for (size_t i = 0; i < base.stringCount; ++i)
    writer.WriteString("Not set");
  const Bytes record = TRY(writer.WriteZeros(1).Finish());
  handle = SMBIOS_HANDLE_PI_RESERVED;
  return smbios.Add(&smbios, nullptr, &handle,
                    reinterpret_cast<const EFI_SMBIOS_TABLE_HEADER*>(record.data()));
}

}  // namespace

EFI_STATUS PlatformTables::Start() {
  static_assert(AreaSize + SecondAreaSize <= EFI_PAGE_SIZE);
  TRY(FdmLibConstructor());
  EFI_PHYSICAL_ADDRESS page = UINT32_MAX;
  TRY(BootServices().AllocatePages(AllocateMaxAddress, EfiACPIMemoryNVS, 1, &page));
  area = PointerTo<uint8_t>(page);
  secondArea = area + AreaSize;
  std::fill_n(area, EFI_PAGE_SIZE, 0);

  TRY(endOfDxe_.CreateInGroup(EFI_EVENT_GROUP_END_OF_DXE, TPL_CALLBACK,
                              [this] { VERIFY(Succeeded(PublishSmbios())); }));
  TRY(InstallProtocol<OemDataReadProtocol>(handle_, *this));
  return InstallProtocol<PlatformNvsAreaProtocol>(handle_, *this);
}

EFI_STATUS PlatformTables::Read(const EFI_GUID* key, size_t* size, void* buffer) {
  for (const OemDataField& field : OemDataFields) {
    if (OemDataItemKey(field.item) != *key)
      continue;
    *size = std::min<size_t>(*size, field.size);
    ReadMmioBytes(TRY(FdmGetRegion(OemDataRegion)).base + field.offset,
                  MutableBytesAt(buffer, *size));
    return EFI_SUCCESS;
  }
  return EFI_NOT_FOUND;
}

EFI_STATUS PlatformTables::PublishSmbios() {
  endOfDxe_.Close();
  const auto* smbios = TRY(LocateProtocol<EFI_SMBIOS_PROTOCOL>());
  for (const BaseRecord& record : BaseRecords)
    TRY(ReplaceRecord(*smbios, record));
  TRY(InstallProtocol(handle_, OemDataReadyProtocol::Guid));
  return InstallProtocol(handle_, SmbiosReadyProtocol::Guid);
}

}  // namespace qyx::board
