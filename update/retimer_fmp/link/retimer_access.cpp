#include "update/retimer_fmp/link/retimer_access.h"

#include "platform/runtime/event.h"

namespace qyx::retimer {
namespace {

// The metadata of `OfflineMode`.
constexpr uint32_t EnterOfflineMode = 0;
constexpr uint32_t LeaveOfflineMode = 1;

constexpr size_t PollMicroseconds = 100;
constexpr size_t MostRouterPolls = 2000;
constexpr size_t MostTransferAttempts = 10;
constexpr size_t MostOpcodeReads = 300;
constexpr size_t MostUsupReads = 10;
constexpr size_t MostLsupAttempts = 3;
constexpr size_t Enumerations = 4;
constexpr size_t EnumerationMicroseconds = 10'000;

// A read from the router's own sideband interface, until further bits are added.
constexpr uint32_t ControlFor(SbRegister number, size_t dwords = 1) {
  return sideband::Length.With(sideband::Number.With(sideband::Pending, std::to_underlying(number)),
                               dwords * sizeof(uint32_t));
}
static_assert((ControlFor(SbRegister::Metadata) | sideband::IsWrite) == 0x81000409);

}  // namespace

EFI_STATUS RetimerAccess::OpenRetimer(const RetimerUpdateLocation& location) {
  location_ = location;
  open_ = Succeeded(Connect());
  if (!open_)
    router_.CloseHostRouterTransport();
  return open_ ? EFI_SUCCESS : EFI_DEVICE_ERROR;
}

EFI_STATUS RetimerAccess::Connect() {
  TRY(router_.OpenHostRouterTransport(location_.nhi));
  TRY(RunRouterSbOperation(Opcode::OfflineMode, EnterOfflineMode));
  TRY(EnumerateRetimers());
  return SendLsup();
}

void RetimerAccess::CloseRetimer() {
  if (!std::exchange(open_, false))
    return;
  (void)SendUsup();
  (void)RunRouterSbOperation(Opcode::OfflineMode, LeaveOfflineMode);
  router_.CloseHostRouterTransport();
}

// A retimer that has just started misses the first rounds, so only the last one counts.
EFI_STATUS RetimerAccess::EnumerateRetimers() {
  EFI_STATUS status = EFI_SUCCESS;
  for (size_t round = 0; round < Enumerations; ++round) {
    status = RunRouterSbOperation(Opcode::EnumerateRetimers);
    Stall(EnumerationMicroseconds);
  }
  return status;
}

EFI_STATUS RetimerAccess::SendLsup() {
  for (size_t attempt = 1;; ++attempt) {
    const EFI_STATUS status = RunRetimerOpcode(Opcode::SetInboundTransmitter);
    if (Succeeded(status) || attempt == MostLsupAttempts)
      return status;
    Stall(PollMicroseconds);
  }
}

EFI_STATUS RetimerAccess::RunRetimerOpcode(Opcode opcode) {
  TRY(StartRetimerOpcode(opcode));
  return WaitRetimerOpcode(opcode);
}

EFI_STATUS RetimerAccess::StartRetimerOpcode(Opcode opcode) {
  const bool fillsNvm = opcode == Opcode::SetNvmOffset || opcode == Opcode::WriteNvmBlock;
  return WriteRetimerSbRegister(SbRegister::Opcode, std::array{std::to_underlying(opcode)},
                                fillsNvm ? Acknowledgement::Required : Acknowledgement::Optional);
}

EFI_STATUS RetimerAccess::WaitRetimerOpcode(Opcode opcode) {
  const size_t mostReads =
      opcode == Opcode::UnsetInboundTransmitter ? MostUsupReads : MostOpcodeReads;
  for (size_t read = 0; read < mostReads; ++read) {
    const uint32_t answer = TRY(ReadRetimerSbRegister(SbRegister::Opcode));
    if (answer == std::to_underlying(opcode))
      continue;
    if (answer != sideband::AnswerError)
      return answer == sideband::AnswerUnsupported ? EFI_UNSUPPORTED : EFI_SUCCESS;

    // The reason is fetched for the sake of a bus trace.
    for (size_t fetch = 0; fetch < MostOpcodeReads; ++fetch) {
      if (Failed(ReadRetimerSbRegister(SbRegister::Metadata)))
        break;
    }
    return EFI_PROTOCOL_ERROR;
  }
  return EFI_TIMEOUT;
}

EFI_STATUS RetimerAccess::WriteRetimerSbRegister(SbRegister number, std::span<const uint32_t> data,
                                                 Acknowledgement acknowledgement) {
  if (data.empty() || data.size() > BlockDwords)
    return EFI_INVALID_PARAMETER;
  TRY(router_.WriteRouterConfig(PortRegister(sideband::Data), data));
  const EFI_STATUS status = TransferToRetimer(ControlFor(number, data.size()) | sideband::IsWrite);
  const bool tolerated =
      status == EFI_PROTOCOL_ERROR && acknowledgement == Acknowledgement::Optional;
  return tolerated ? EFI_SUCCESS : status;
}

Result<uint32_t> RetimerAccess::ReadRetimerSbRegister(SbRegister number) {
  TRY(TransferToRetimer(ControlFor(number)));
  return router_.ReadRouterConfig(PortRegister(sideband::Data));
}

EFI_STATUS RetimerAccess::RunRouterSbOperation(Opcode opcode, std::optional<uint32_t> metadata) {
  if (metadata)
    TRY(WriteRouterSbRegister(SbRegister::Metadata, *metadata));
  TRY(WriteRouterSbRegister(SbRegister::Opcode, std::to_underlying(opcode)));

  for (size_t poll = 0; poll < MostRouterPolls; ++poll) {
    Stall(PollMicroseconds);
    TRY(Transfer(ControlFor(SbRegister::Opcode)));
    const uint32_t answer = TRY(router_.ReadRouterConfig(PortRegister(sideband::Data)));
    if (answer != std::to_underlying(opcode))
      return answer == sideband::AnswerDone ? EFI_SUCCESS : EFI_PROTOCOL_ERROR;
  }
  return EFI_TIMEOUT;
}

EFI_STATUS RetimerAccess::WriteRouterSbRegister(SbRegister number, uint32_t value) {
  TRY(router_.WriteRouterConfig(PortRegister(sideband::Data), std::array{value}));
  return Transfer(ControlFor(number) | sideband::IsWrite);
}

// Tries again for as long as the channel reports errors.
EFI_STATUS RetimerAccess::TransferToRetimer(uint32_t control) {
  control = sideband::Target.With(control, sideband::TargetRetimer);
  control = sideband::Index.With(control, location_.retimerIndex);
  EFI_STATUS status = EFI_PROTOCOL_ERROR;
  for (size_t attempt = 0; attempt < MostTransferAttempts && status == EFI_PROTOCOL_ERROR;
       ++attempt)
    status = Transfer(control);
  return status;
}

EFI_STATUS RetimerAccess::Transfer(uint32_t control) {
  TRY(router_.WriteRouterConfig(PortRegister(sideband::Control), std::array{control}));
  return WaitRouterPortRegister();
}

EFI_STATUS RetimerAccess::WaitRouterPortRegister() {
  for (size_t poll = 0; poll < MostRouterPolls; ++poll) {
    Stall(PollMicroseconds);
    const uint32_t control = TRY(router_.ReadRouterConfig(PortRegister(sideband::Control)));
    if ((control & sideband::Pending) == 0)
      return (control & sideband::ErrorBits) != 0 ? EFI_PROTOCOL_ERROR : EFI_SUCCESS;
  }
  return EFI_TIMEOUT;
}

}  // namespace qyx::retimer
