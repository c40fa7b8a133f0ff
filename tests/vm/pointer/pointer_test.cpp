// Opens the setup utility for pointer_test.py, and checks after the reset what it has saved.
#include "board/forms/password.h"
#include "board/forms/setup_entry.h"
#include "include/setup_variable.h"
#include "tests/vm/support/check.h"

namespace qyx::test {

EFI_STATUS RunChecks() {
  if (BootNumber() == 1) {
    MUST(forms::RunSetup());
    Log("Saving did not reset the board");
    return EFI_ABORTED;
  }
  CheckEqual(MUST(ReadVariable(SetupVariable))[SetupFields.pcieWake.offset], 1);
  Check(forms::IsPassword(u"Abc"));
  Check(!forms::IsPassword(u"abc"));
  return EFI_SUCCESS;
}

}  // namespace qyx::test
