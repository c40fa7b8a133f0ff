#include "tables/acpi_config/acpi_tables.h"

#include "platform/runtime/protocol.h"

namespace qyx::acpi_config {

EFI_STATUS InstallAcpiTable(ByteSpan table) {
  const auto header = ReadAt<EFI_ACPI_DESCRIPTION_HEADER>(table);
  if (!header || header->Length < sizeof *header || header->Length > table.size())
    return EFI_LOAD_ERROR;
  auto* tables = FindProtocol<EFI_ACPI_TABLE_PROTOCOL>();
  if (tables == nullptr)
    return EFI_UNSUPPORTED;
  size_t key = 0;
  return tables->InstallAcpiTable(tables, table.data(), header->Length, &key);
}

Result<MutableByteSpan> AllocateAcpiNvsBelow4G(size_t size) {
  const size_t pages = DivideRoundingUp(size, EFI_PAGE_SIZE);
  EFI_PHYSICAL_ADDRESS address = UINT32_MAX;
  TRY(BootServices().AllocatePages(AllocateMaxAddress, EfiACPIMemoryNVS, pages, &address));
  memset(PointerTo(address), 0, pages * EFI_PAGE_SIZE);
  return MutableBytesAt(PointerTo(address), size);
}

}  // namespace qyx::acpi_config
