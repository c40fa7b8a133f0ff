// Boots twice, with other audio choices the second time, and logs the tables for the script.
#include "board/backend/shared_devices.h"
#include "board/defaults/flash_layout.h"
#include "include/oem_data.h"
#include "include/pcd_tokens.h"
#include "include/platform_nvs.h"
#include "include/setup_variable.h"
#include "platform/hardware/io.h"
#include "platform/runtime/print.h"
#include "platform/runtime/protocol.h"
#include "platform/uefi/acpi.h"
#include "platform/uefi/smbios.h"
#include "tests/vm/support/check.h"

namespace qyx::test {
namespace {

void Dump(AsciiView name, ByteSpan bytes) {
  constexpr size_t BytesPerLine = 48;
  for (size_t start = 0; start < bytes.size(); start += BytesPerLine) {
    char hex[2 * BytesPerLine + 1];
    for (size_t i = 0; i < BytesPerLine && start + i < bytes.size(); ++i)
      FormatTo(std::span{hex}.subspan(2 * i), "%02x", bytes[start + i]);
    Log("dump %a %d %a", name, start, &hex[0]);
  }
}

ByteSpan AcpiTableAt(uint64_t address) {
  return BytesAt(PointerTo(address), PointerTo<EFI_ACPI_DESCRIPTION_HEADER>(address)->Length);
}

EFI_STATUS DumpTables() {
  constexpr size_t XsdtAddressOffset = 24;
  const ByteSpan root = BytesAt(FindConfigurationTable(EFI_ACPI_TABLE_GUID), 36);
  ByteReader xsdt{AcpiTableAt(MUST(ReadAt<uint64_t>(root, XsdtAddressOffset)))};
  MUST(xsdt.Skip(sizeof(EFI_ACPI_DESCRIPTION_HEADER)));
  while (!xsdt.AtEnd())
    Dump("acpi", AcpiTableAt(MUST(xsdt.Read<uint64_t>())));

  const auto& entry =
      *static_cast<SMBIOS_TABLE_ENTRY_POINT*>(FindConfigurationTable(SMBIOS_TABLE_GUID));
  Dump("entry", BytesOf(entry));
  Dump("smbios", BytesAt(PointerTo(entry.TableAddress), entry.TableLength));
  return EFI_SUCCESS;
}

EFI_STATUS TurnOnAllAudioLinks() {
  uint32_t attributes = 0;
  Bytes setup = MUST(ReadVariable(PchSetupVariable, &attributes));
  for (size_t offset : {1238, 1244, 1268, 1269, 1270})
    setup[offset] = 1;
  return WriteVariable(PchSetupVariable, attributes, setup);
}

}  // namespace

EFI_STATUS RunChecks() {
  const uint8_t* nvs = MUST(LocateProtocol<PlatformNvsAreaProtocol>())->area;
  CheckEqual(nvs[0x01B], 2);
  CheckEqual(MUST(ReadAt<uint32_t>(BytesAt(nvs + 0x90F, 4))), 0x09020011);
  CheckSucceeded(GetPcd(Pcd<uint8_t>{PlatformPcdTokenSpace, 0x100127}).Status());
  CheckEqual(nvs[nvs_offset::AcPresent], 1);
  CheckEqual(nvs[nvs_offset::Ps2MousePresent], 1);
  Check((board::SharedDevices().keyboard.commandByte & board::KeyboardController::MouseDisabled) !=
        0);
  const uint64_t trailer = board::flash_layout::PasswordArea2.End() - 7;
  CheckEqual(ReadMmioRecord<Signature>(trailer), "RSPE"_signature);
  Log("key %d", Mmio8{trailer + 4}.Read());

  if (BootNumber() == 1) {
    MUST(TurnOnAllAudioLinks());
    ResetBoard();
  }
  const auto add = MUST(LocateProtocol<SmbiosAddRecordProtocol>())->SmbiosAddRecord;
  MUST(add(0x85, nullptr, 0));
  MUST(add(0xF8, "0123456789", 10));
  return DumpTables();
}

}  // namespace qyx::test
