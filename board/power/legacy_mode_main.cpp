// LegacyModeDxe: the host firmware enters ACPI mode by itself, and names the emulator's commands
// for it in the FADT. The laptop leaves that step to the operating system, and to our SMI handlers.
#include "include/acpi_mode.h"
#include "library/chipset/chipset.h"
#include "platform/runtime/bytes.h"
#include "platform/runtime/event.h"
#include "platform/uefi/acpi.h"

namespace qyx::board {
namespace {

// Offsets of ACPI 6.3.
constexpr size_t RootPointerSize = 36;
constexpr size_t XsdtAddress = 24;
constexpr size_t FadtAcpiEnable = 52;
constexpr size_t FadtAcpiDisable = 53;
constexpr size_t TableChecksum = offsetof(EFI_ACPI_DESCRIPTION_HEADER, Checksum);

MutableByteSpan TableAt(uint64_t address) {
  return MutableBytesAt(PointerTo(address),
                        PointerTo<EFI_ACPI_DESCRIPTION_HEADER>(address)->Length);
}

Result<MutableByteSpan> FindFadt() {
  const void* root = FindConfigurationTable(EFI_ACPI_TABLE_GUID);
  if (root == nullptr)
    return EFI_NOT_FOUND;
  ByteReader xsdt{TableAt(TRY(ReadAt<uint64_t>(BytesAt(root, RootPointerSize), XsdtAddress)))};
  TRY(xsdt.Skip(sizeof(EFI_ACPI_DESCRIPTION_HEADER)));
  while (!xsdt.AtEnd()) {
    const MutableByteSpan table = TableAt(TRY(xsdt.Read<uint64_t>()));
    if (TRY(ReadAt<Signature>(table)) == "FACP"_signature)
      return table;
  }
  return EFI_NOT_FOUND;
}

EFI_STATUS LeaveAcpiMode() {
  const MutableByteSpan fadt = TRY(FindFadt());
  fadt[FadtAcpiEnable] = AcpiEnableSwSmi;
  fadt[FadtAcpiDisable] = AcpiDisableSwSmi;
  fadt[TableChecksum] -= Sum8(fadt);
  Pm1Control.Clear(SciEnable);
  return EFI_SUCCESS;
}

struct LegacyMode {
  EFI_STATUS Start() {
    return readyToBoot.CreateInGroup(EFI_EVENT_GROUP_READY_TO_BOOT, TPL_CALLBACK,
                                     [] { VERIFY(Succeeded(LeaveAcpiMode())); });
  }

  Event readyToBoot;
};

}  // namespace
}  // namespace qyx::board

EFI_STATUS qyx::ImageMain() { return StartOnce<board::LegacyMode>(); }
