#include "flashsmi/flash_chipset/me_status.h"

#include "platform/hardware/pci.h"
#include "platform/runtime/protocol.h"
#include "platform/uefi/status_code.h"

namespace qyx::flash_chipset {
namespace {

constexpr PciFunction MeFunction{0, 22, 0};

constexpr Mmio32 FirmwareStatus1 = MeFunction.Config32(0x40);
constexpr BitField WorkingState{0, 4};
constexpr uint32_t RecoveryState = 2;
constexpr uint32_t ManufacturingMode = Bit(4);
constexpr uint32_t BadPartitionTable = Bit(5);
constexpr BitField ErrorCode{12, 4};
constexpr uint32_t ImageFailureCode = 3;
constexpr BitField OperationMode{16, 4};
enum class Operation : uint32_t { Normal = 0, Debug = 2, Disabled = 3, Jumper = 4, Message = 5 };

constexpr Mmio32 FirmwareStatus4 = MeFunction.Config32(0x64);
constexpr uint32_t EnhancedDebugMode = Bit(9);

// In the first DWORD of a message.
constexpr BitField MessageGroup{0, 8};
constexpr BitField MessageCommand{8, 7};
constexpr uint32_t CommonGroup = 0xF0;
constexpr uint32_t GeneralGroup = 0xFF;
constexpr uint8_t FirstDynamicClient = 32;

// The kinds of messages that a mode lets through.
enum MessageKind : uint16_t {
  CommonCommands1And12 = Bit(0),
  CommonCommand4 = Bit(2),
  CommonCommand3 = Bit(3),
  Group0Command11 = Bit(4),
  Group5 = Bit(5),
  WholeGeneralGroup = Bit(6),
  BusMessages = Bit(7),
  DynamicClients = Bit(8),
  AllMessages = Bit(15),
};

uint32_t AllowedKinds(MeOperatingMode mode) {
  switch (mode) {
    case MeOperatingMode::Normal:
      return AllMessages;
    case MeOperatingMode::Failed:
    case MeOperatingMode::OverriddenByJumper:
    case MeOperatingMode::Debug:
      return CommonCommands1And12;
    case MeOperatingMode::Recovery:
      return CommonCommands1And12 | Group5 | BusMessages | DynamicClients;
    case MeOperatingMode::OverriddenByMessage:
      return CommonCommands1And12 | CommonCommand4;
    case MeOperatingMode::Disabled:
      return CommonCommands1And12 | CommonCommand3 | Group0Command11;
    default:
      return 0;
  }
}

}  // namespace

Result<MeState> GetMeState() {
  if (MeFunction.Config16(pci::DeviceId).Read() == UINT16_MAX)
    return ReportMeFailure(MeOperation::GetState, EFI_NOT_FOUND);
  switch (Operation{OperationMode.Get(FirmwareStatus1.Read())}) {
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
  switch (Operation{OperationMode.Get(status)}) {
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

bool IsMeSendAllowed(ByteSpan message, MeRoute route) {
  const uint32_t first = DwordAt(message, 0);
  const uint32_t group = MessageGroup.Get(first);
  const uint32_t command = MessageCommand.Get(first);
  // The question whether the region may be unlocked is answered in every mode.
  if (group == GeneralGroup && command == 12)
    return true;

  const std::pair<MessageKind, bool> kinds[] = {
      {AllMessages, true},
      {CommonCommands1And12, group == CommonGroup && (command == 1 || command == 12)},
      {CommonCommand4, group == CommonGroup && command == 4},
      {CommonCommand3, group == CommonGroup && command == 3},
      {Group0Command11, group == 0 && command == 11},
      {Group5, group == 5},
      {WholeGeneralGroup, group == GeneralGroup},
      {BusMessages, route.hostAddress == 0 && route.meAddress == 0},
      {DynamicClients, route.hostAddress != 0 && route.meAddress >= FirstDynamicClient},
  };
  const uint32_t allowed = AllowedKinds(GetMeOperatingMode());
  return std::ranges::any_of(
      kinds, [allowed](const auto& kind) { return kind.second && (allowed & kind.first) != 0; });
}

EFI_STATUS ReportMeFailure(MeOperation operation, EFI_STATUS status) {
  constexpr BitField ErrorNumber{0, 5};
  if (Succeeded(status))
    return status;
  if (const auto* reporter = FindProtocol<EFI_SMM_STATUS_CODE_PROTOCOL>()) {
    const uint32_t value =
        ErrorNumber.With(std::to_underlying(operation), std::to_underlying(status));
    (void)reporter->ReportStatusCode(reporter, EFI_ERROR_CODE, value, 0, nullptr, nullptr);
  }
  return status;
}

}  // namespace qyx::flash_chipset
