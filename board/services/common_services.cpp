#include "board/services/common_services.h"

#include "board/services/flash_access.h"
#include "board/services/pch_spi.h"
#include "board/services/secure_variable.h"

namespace qyx::board {

EFI_STATUS StartCommonServices(Devices& devices) {
  TRY(StartOnce<PchSpi>(devices.flash));
  TRY(StartOnce<FlashAccess>());
  return InSmm() ? StartOnce<SecureVariableHandler>() : StartOnce<SecureVariableBuffer>();
}

}  // namespace qyx::board
