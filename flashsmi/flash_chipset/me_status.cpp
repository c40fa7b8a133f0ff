#include "flashsmi/flash_chipset/me_status.h"

#include "flashsmi/flash_chipset/me_failures.h"
#include "include/me_host_interface.h"
#include "platform/hardware/pci.h"
#include "platform/runtime/bits.h"

namespace qyx::flash_chipset {
namespace {

constexpr PciFunction MeFunction{0, heci::PciDevice, 0};

constexpr Mmio32 FirmwareStatus1 = MeFunction.Config32(heci::FirmwareStatus1);
constexpr BitField WorkingState{0, 4};
constexpr uint32_t RecoveryState = 2;
constexpr uint32_t ManufacturingMode = Bit(4);
constexpr uint32_t BadPartitionTable = Bit(5);
constexpr BitField ErrorCode{12, 4};
constexpr uint32_t ImageFailureCode = 3;
enum class Operation : uint32_t {
  Normal = 0,
  Debug = 2,
  Disabled = heci::DisabledOperation,
  Jumper = 4,
  Message = 5
};

constexpr Mmio32 FirmwareStatus4 = MeFunction.Config32(heci::FirmwareStatus4);
constexpr uint32_t EnhancedDebugMode = Bit(9);

}  // namespace

Result<MeState> GetMeState() {
  if (MeFunction.Config16(pci::DeviceId).Read() == UINT16_MAX)
    return ReportMeFailure(MeOperation::GetState, EFI_NOT_FOUND);
  switch (Operation{heci::OperationMode.Get(FirmwareStatus1.Read())}) {
    case Operation::Normal:
      return MeState::Normal;
    case Operation::Debug:
      return MeState::Debug;
    case Operation::Disabled:
      return MeState::Disabled;
    case Operation::Jumper:
    case Operation::Message:
      return MeState::Overridden;
  }
  return MeState::Failed;
}

MeOperatingMode GetMeOperatingMode() {
  if ((FirmwareStatus4.Read() & EnhancedDebugMode) != 0)
    return MeOperatingMode::EnhancedDebug;
  const uint32_t status = FirmwareStatus1.Read();
  switch (Operation{heci::OperationMode.Get(status)}) {
    case Operation::Debug:
      return MeOperatingMode::Debug;
    case Operation::Disabled:
      return MeOperatingMode::Disabled;
    case Operation::Jumper:
      return MeOperatingMode::OverriddenByJumper;
    case Operation::Message:
      return MeOperatingMode::OverriddenByMessage;
    default:
      break;
  }
  if (ErrorCode.Get(status) == ImageFailureCode)
    return MeOperatingMode::ImageFailure;
  if (WorkingState.Get(status) == RecoveryState)
    return MeOperatingMode::Recovery;
  const bool failed = (status & BadPartitionTable) != 0 || ErrorCode.Get(status) != 0;
  return failed ? MeOperatingMode::Failed : MeOperatingMode::Normal;
}

bool IsMeInManufacturingMode() { return (FirmwareStatus1.Read() & ManufacturingMode) != 0; }

}  // namespace qyx::flash_chipset
