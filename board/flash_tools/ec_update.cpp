#include "board/flash_tools/ec_update.h"

#include "platform/runtime/protocol.h"
#include "platform/runtime/thunk.h"

namespace qyx::board {

EcUpdate::EcUpdate(EmbeddedController& ec)
    : EcUpdateProtocol{.Update = Thunk<&EcUpdate::Update>}, ec_(ec) {}

EFI_STATUS EcUpdate::Start() { return InstallProtocol<EcUpdateProtocol>(*this); }

EFI_STATUS EcUpdate::Update() {
  ++ec_.updateCount;
  return EFI_SUCCESS;
}

}  // namespace qyx::board
