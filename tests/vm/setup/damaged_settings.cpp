// Settings that another program damaged, for damaged_settings_test.py: a `Setup` variable that is
// too long and a BootOrder without the way into setup, written in the first boot.
#include "board/defaults/setup_settings.h"
#include "board/forms/boot_option.h"
#include "board/forms/setup_entry.h"
#include "platform/runtime/load_option.h"
#include "platform/runtime/variable.h"
#include "tests/vm/support/check.h"

namespace qyx::test {
namespace {

constexpr size_t DamagedSize = SetupVariable.size + 256;

bool HoldsSetupOption(ByteSpan order) {
  ByteReader reader{order};
  while (const auto number = reader.Read<uint16_t>()) {
    if (*number == forms::SetupOptionNumber)
      return true;
  }
  return false;
}

EFI_STATUS Damage() {
  const Bytes damaged = MUST(Bytes::WithSize(DamagedSize));
  MUST(WriteVariable(SetupVariable, NonVolatileRuntimeAccess, damaged));
  Vector<uint16_t> order;
  const Bytes stored = MUST(ReadVariable(BootOrderVariable));
  for (ByteReader reader{stored}; !reader.AtEnd();) {
    const uint16_t number = MUST(reader.Read<uint16_t>());
    if (number != forms::SetupOptionNumber)
      MUST(order.Append(number));
  }
  MUST(WriteVariable(BootOrderVariable, NonVolatileRuntimeAccess, ContentOf(order)));
  Log("The settings are damaged");
  ResetBoard();
}

}  // namespace

EFI_STATUS RunChecks() {
  if (BootNumber() == 1)
    return Damage();
  // The board's setup driver puts its option back at every start.
  Check(HoldsSetupOption(MUST(ReadVariable(BootOrderVariable))));
  Log("Setup opens");
  MUST(forms::RunSetup());
  // Leaving without saving keeps what was stored, whatever its size.
  CheckEqual(MUST(ReadVariable(SetupVariable)).size(), DamagedSize);
  return EFI_SUCCESS;
}

}  // namespace qyx::test
