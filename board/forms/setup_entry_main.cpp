// SetupEntry: the application behind the boot option "Setup".
#include "board/backend/log.h"
#include "board/forms/setup_entry.h"
#include "platform/runtime/image.h"

EFI_STATUS qyx::ImageMain() {
  board::Log("Setup: entered");
  const EFI_STATUS status = forms::RunSetup();
  board::Log("Setup: left with %r", status);
  return status;
}
