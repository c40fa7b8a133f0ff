#include "tables/acpi_config/ssdts.h"

#include <algorithm>

#include "include/i2c_device_list.h"
#include "include/platform_tables.h"
#include "platform/runtime/firmware_volume.h"
#include "tables/acpi_config/acpi_tables.h"
#include "tables/acpi_config/aml.h"

namespace qyx::acpi_config {
namespace {

Result<Bytes> BuildResources(ByteReader entries, size_t count) {
  ByteWriter resources;
  for (size_t i = 0; i < count; ++i) {
    const auto type = TRY(entries.Peek<I2cResourceType>());
    if (type == I2cResourceType::Gpio)
      aml::WriteGpioConnection(resources, TRY(entries.Read<GpioResourceEntry>()));
    else if (type == I2cResourceType::I2c)
      TRY(aml::WriteI2cConnection(resources, TRY(entries.Read<I2cResourceEntry>())));
    else
      break;
  }
  aml::WriteEndTag(resources);
  return resources.Finish();
}

Result<Bytes> BuildDeviceBody(const I2cDeviceRecord& device, ByteSpan resources) {
  constexpr uint8_t PresentAndWorking = 0x0F;
  const AsciiView hardwareId = ViewOf(device.hardwareId, sizeof device.hardwareId);
  const AsciiView compatibleId = ViewOf(device.compatibleId, sizeof device.compatibleId);

  ByteWriter body;
  TRY(aml::WriteNamedString(body, "_HID", hardwareId));
  if (!compatibleId.empty())
    TRY(aml::WriteNamedString(body, "_CID", compatibleId));
  aml::WriteNamedByte(body, "_UID", device.uniqueId);
  TRY(aml::WriteNamedBuffer(body, "_CRS", resources));
  aml::WriteConstantMethod(body, "_STA",
                           device.status == I2cDeviceRecord::Present ? PresentAndWorking : 0);
  return body.Finish();
}

EFI_STATUS InstallI2cDeviceSsdt(ByteSpan record) {
  const Bytes table = TRY(BuildI2cDeviceSsdt(record));
  const MutableByteSpan kept = TRY(AllocateAcpiNvsBelow4G(table.size()));
  std::ranges::copy(table, kept.begin());
  return InstallAcpiTable(kept);
}

}  // namespace

Result<Bytes> BuildI2cDeviceSsdt(ByteSpan record) {
  ByteReader reader{record};
  const auto device = TRY(reader.Read<I2cDeviceRecord>());
  const Bytes resources = TRY(BuildResources(reader, device.resourceCount));
  const Bytes body = TRY(BuildDeviceBody(device, resources));

  EFI_ACPI_DESCRIPTION_HEADER header{.Signature = "SSDT"_signature,
                                     .Revision = 2,
                                     .OemTableId = device.header.OemTableId,
                                     .OemRevision = 1,
                                     .CreatorId = "INTL"_signature,
                                     .CreatorRevision = 0x20160527};
  std::ranges::copy(device.header.OemId, header.OemId);

  ByteWriter table;
  table.Write(header);
  TRY(aml::WriteDeviceUnderPciRoot(table, {device.name, sizeof device.name}, body));
  table.Patch(offsetof(EFI_ACPI_DESCRIPTION_HEADER, Length), static_cast<uint32_t>(table.Offset()));
  return table.Finish();
}

EFI_STATUS InstallI2cDeviceSsdts(ByteSpan list) {
  ByteReader reader{list};
  const auto header = TRY(reader.Read<I2cDeviceListHeader>());
  EFI_STATUS status = EFI_SUCCESS;
  for (size_t i = 0; header.enable != 0 && i < header.recordCount; ++i) {
    const uint32_t length = TRY(reader.Peek<I2cDeviceRecord>()).header.Length;
    // Nothing then tells where the next record starts.
    if (length < sizeof(I2cDeviceRecord))
      return EFI_INVALID_PARAMETER;
    status = InstallI2cDeviceSsdt(TRY(reader.ReadBytes(length)));
  }
  return status;
}

EFI_STATUS InstallStoredSsdt(uint64_t oemTableId) {
  if (oemTableId == 0)
    return EFI_SUCCESS;
  for (size_t instance = 0;; ++instance) {
    const Bytes table = TRY(ReadFirmwareSection(AcpiTableStorageFile, EFI_SECTION_RAW, instance));
    const auto header = ReadAt<EFI_ACPI_DESCRIPTION_HEADER>(table);
    if (header && header->OemTableId == oemTableId)
      return InstallAcpiTable(table);
  }
}

}  // namespace qyx::acpi_config
