#include "board/backend/emulator.h"
#include "board/windowmanager/screen_report.h"
#include "board/windowmanager/window_manager.h"

namespace qyx {
namespace {

static_assert(sizeof(windows::ScreenReport) <= board::emulator::ScreenReportMemory.size);

void ReportScreen() {
  windows::WriteScreenReport(
      *PointerTo<windows::ScreenReport>(board::emulator::ScreenReportMemory.base),
      windows::Manager());
}

}  // namespace

EFI_STATUS ImageMain() {
  TRY(StartOnce<windows::WindowManager>());
  windows::Manager().onPictureSent = ReportScreen;
  // The record of the last boot describes a screen that is gone.
  ReportScreen();
  return EFI_SUCCESS;
}

}  // namespace qyx
