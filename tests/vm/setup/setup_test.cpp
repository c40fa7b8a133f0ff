// Opens the setup utility and the host firmware's own pages for setup_test.py, and checks after
// each reset what the script has saved there.
#include "board/defaults/setup_settings.h"
#include "board/forms/setup_entry.h"
#include "platform/runtime/variable.h"
#include "platform/uefi/ifr.h"
#include "tests/vm/support/check.h"

namespace qyx::test {
namespace {

namespace setting = board::setting;

constexpr VariableId OsIndications{u"OsIndications", EFI_GLOBAL_VARIABLE};
constexpr VariableId Timeout{u"Timeout", EFI_GLOBAL_VARIABLE};
constexpr uint64_t BootToFirmwareUi = 0x1;

EFI_STATUS CheckSavedSetup() {
  board::SetupBytes expected = board::DefaultSetup;
  expected[setting::NativeResolution.offset] = 1;
  expected[setting::PcieWake.offset] = 1;
  expected[setting::RtcWakeMode.offset] = 2;
  ++expected[setting::RtcWakeTime.offset];  // The hour.
  expected[setting::RtcWakeDay.offset] = 15;
  TRY(WriteBytesAt(expected, setting::OwnerName.offset, ContentOf(StringView{u"Ada"})));
  TRY(WriteAt(expected, setting::PurchaseDate.offset, EFI_HII_DATE{2024, 2, 29}));
  TRY(WriteAt(expected, setting::BootDeviceOrder.offset, std::array<uint8_t, 3>{2, 1, 3}));

  const auto stored = MUST(ReadVariableAs<board::SetupBytes>(SetupVariable));
  for (const board::Setting& field : setting::All) {
    for (size_t offset = field.offset; offset < field.offset + field.width; ++offset) {
      if (!CheckEqual(stored[offset], expected[offset]))
        Log("At offset %d", offset);
    }
  }
  return EFI_SUCCESS;
}

}  // namespace

EFI_STATUS RunChecks() {
  switch (BootNumber()) {
    case 1:
      MUST(forms::RunSetup());
      Log("Saving did not reset the board");
      return EFI_ABORTED;
    case 2:
      TRY(CheckSavedSetup());
      Log("The second visit");
      MUST(forms::RunSetup());
      TRY(CheckSavedSetup());
      MUST(WriteVariable(OsIndications, NonVolatileRuntimeAccess, BytesOf(BootToFirmwareUi)));
      ResetBoard();
    default:
      CheckEqual(MUST(ReadVariableAs<uint16_t>(Timeout)), 1);
      return EFI_SUCCESS;
  }
}

}  // namespace qyx::test
