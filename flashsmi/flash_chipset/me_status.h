// What the management engine's status registers tell, and which messages it takes in that
// condition.
#pragma once

#include "flashsmi/flash_chipset/me_packet.h"

namespace qyx::flash_chipset {

enum class MeState : uint32_t { Normal = 0, Debug = 2, Disabled = 3, Overridden = 4, Failed = 6 };

enum class MeOperatingMode : uint8_t {
  Normal = 0,
  Failed = 1,
  Recovery = 2,
  ImageFailure = 3,
  OverriddenByMessage = 4,
  Disabled = 5,
  OverriddenByJumper = 6,
  Debug = 7,
  EnhancedDebug = 8,
};

// EFI_NOT_FOUND when the engine's PCI function is absent.
Result<MeState> GetMeState();
MeOperatingMode GetMeOperatingMode();
bool IsMeInManufacturingMode();

// For the main interface; the others take everything.
bool IsMeSendAllowed(ByteSpan message, MeRoute route);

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
