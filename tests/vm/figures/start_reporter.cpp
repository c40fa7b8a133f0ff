// Says that it has started, and when by the time stamp counter. It needs nothing of the board, so
// it also runs on the bare host firmware.
#include "board/backend/log.h"
#include "platform/hardware/cpu.h"

EFI_STATUS qyx::ImageMain() {
  board::Log("The application has started at time stamp %lu", ReadTsc());
  Halt();
  return EFI_SUCCESS;
}
