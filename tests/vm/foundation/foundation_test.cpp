#include "board/services/board_protocols.h"
#include "platform/runtime/protocol.h"
#include "tests/vm/support/check.h"

EFI_STATUS qyx::test::RunChecks() {
  MUST(LocateProtocol(board::BoardReadyProtocol));
  return EFI_SUCCESS;
}
