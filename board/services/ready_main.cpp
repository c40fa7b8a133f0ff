// BoardReadyDxe: packed behind the other stand-ins, it lets the shipped drivers start.
#include "board/services/board_protocols.h"
#include "platform/runtime/protocol.h"

EFI_STATUS qyx::ImageMain() {
  EFI_HANDLE handle = nullptr;
  return InstallProtocol(handle, board::BoardReadyProtocol);
}
