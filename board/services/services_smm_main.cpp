// BoardServicesSmm: what every SMM driver takes for granted.
#include "board/backend/log.h"
#include "board/services/secure_variable.h"
#include "board/services/software_smi.h"

namespace qyx::board {
namespace {

EFI_STATUS StartServices() {
  TRY(StartOnce<SoftwareSmiDispatcher>());
  return StartOnce<SecureVariableHandler>();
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
