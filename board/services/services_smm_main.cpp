// BoardServicesSmm: what every SMM driver takes for granted.
#include "board/backend/log.h"
#include "board/backend/shared_devices.h"
#include "board/services/common_services.h"
#include "board/services/software_smi.h"

namespace qyx::board {
namespace {

EFI_STATUS StartServices() {
  TRY(StartOnce<SoftwareSmiDispatcher>());
  return StartCommonServices(SharedDevices());
}

}  // namespace
}  // namespace qyx::board

EFI_STATUS qyx::ImageMain() {
  if (const EFI_STATUS status = board::StartServices(); Failed(status)) {
    board::Log("BoardServicesSmm: %r", status);
    Panic("the board cannot start");
  }
  return EFI_SUCCESS;
}
