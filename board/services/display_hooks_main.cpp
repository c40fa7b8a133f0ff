// DisplayHooksDxe: beeps go to the board's log.
#include "board/backend/log.h"
#include "board/services/display_hooks.h"

EFI_STATUS qyx::ImageMain() {
  return StartOnce<board::DisplayHooks>([](uint16_t hertz, size_t microseconds) {
    board::Log("Beep: %d Hz for %d us", hertz, microseconds);
  });
}
