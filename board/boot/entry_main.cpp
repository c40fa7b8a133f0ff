// BootManagerEntry: the application through which the host firmware gives our boot manager its
// turn.
#include "board/boot/boot_manager.h"
#include "platform/runtime/protocol.h"

EFI_STATUS qyx::ImageMain() {
  auto* manager = TRY(LocateProtocol<board::BootManagerEntryProtocol>());
  return manager->Run(manager);
}
