// The error status codes by which the engine's transport reports its failures.
#pragma once

#include "platform/uefi/base.h"

namespace qyx::flash_chipset {

// The operations that a status code tells apart.
enum class MeOperation : uint32_t {
  SendAndReceive = 0x03008100,
  Receive = 0x03008200,
  Send = 0x03008300,
  GetState = 0x03008600,
  Reset = 0x03008700,
};

// Reports a failure as an error status code, and passes any status through.
EFI_STATUS ReportMeFailure(MeOperation operation, EFI_STATUS status);

}  // namespace qyx::flash_chipset
