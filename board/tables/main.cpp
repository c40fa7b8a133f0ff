#include "board/tables/platform_scopes.h"
#include "board/tables/platform_tables.h"
#include "platform/runtime/protocol.h"
#include "platform/uefi/acpi.h"

EFI_STATUS qyx::ImageMain() {
  auto* tables = TRY(LocateProtocol<EFI_ACPI_TABLE_PROTOCOL>());
  size_t key = 0;
  TRY(tables->InstallAcpiTable(tables, board::PlatformScopes.data(), board::PlatformScopes.size(),
                               &key));
  return StartOnce<board::PlatformTables>();
}
