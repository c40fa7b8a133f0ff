#include "board/update/delivery_request.h"

#include "board/services/board_protocols.h"
#include "include/capsule_delivery.h"
#include "library/variable/variable.h"

namespace qyx::board {

EFI_STATUS DeliveryRequest::Start() {
  TRY(boardReady_.CreateProtocolNotify(BoardReadyProtocol, TPL_CALLBACK, [this] { Remember(); }));
  // Ahead of the host's own notification, which locks `OsIndicationsSupported`.
  return endOfDxe_.CreateInGroup(EFI_EVENT_GROUP_END_OF_DXE, TPL_NOTIFY, [this] { Restore(); });
}

void DeliveryRequest::Remember() { indications_ = ReadVariableAs<uint64_t>(OsIndicationsVariable); }

void DeliveryRequest::Restore() const {
  if (indications_ && !VariableExists(OsIndicationsVariable))
    (void)WriteVariable(OsIndicationsVariable, NonVolatileRuntimeAccess, BytesOf(*indications_));

  constexpr VariableId Supported{u"OsIndicationsSupported", EFI_GLOBAL_VARIABLE};
  // The update drivers report each capsule in `Capsule####`, `CapsuleLast` and `CapsuleMax`, as a
  // platform with them says: an operating system reads its results there only then.
  const uint64_t supported = ReadVariableAs<uint64_t>(Supported).ValueOr(0) |
                             EFI_OS_INDICATIONS_FILE_CAPSULE_DELIVERY_SUPPORTED |
                             EFI_OS_INDICATIONS_CAPSULE_RESULT_VAR_SUPPORTED;
  (void)WriteVariable(Supported, VolatileRuntimeAccess, BytesOf(supported));
}

}  // namespace qyx::board
