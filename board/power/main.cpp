#include "board/power/boot_script_recorder.h"
#include "board/power/power_events.h"

EFI_STATUS qyx::ImageMain() {
  TRY(StartOnce<board::BootScriptRecorder>());
  return StartOnce<board::PowerEvents>();
}
