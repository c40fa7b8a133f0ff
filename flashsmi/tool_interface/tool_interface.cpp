#include "flashsmi/tool_interface/tool_interface.h"

#include "flashsmi/tool_interface/authentication.h"
#include "flashsmi/tool_interface/commands/commands.h"
#include "library/ec/ec.h"
#include "library/firmware_info/firmware_info.h"
#include "library/waypoint/waypoint.h"
#include "platform/runtime/protocol.h"

namespace qyx::tool_interface {

ToolInterface::ToolInterface(const Settings& settings, OemServices& oem)
    : ToolSmiProtocol{.Size = sizeof(ToolSmiProtocol),
                      .RegisterCommand = StateThunk<&ToolInterface::Register>,
                      .UnregisterCommand = StateThunk<&ToolInterface::Unregister>,
                      .ExecuteCommand = StateThunk<&ToolInterface::Execute>,
                      .ReadCpuRegister = StateThunk<&ToolInterface::ReadRegister>,
                      .WriteCpuRegister = StateThunk<&ToolInterface::WriteRegister>,
                      .OverlapsSmram = StateThunk<&ToolInterface::TouchesSmram>,
                      .IsInCommandBuffer =
                          StateThunk<&ToolInterface::IsInBuffer<&ToolSmiContext::commandBuffer>>,
                      .GetAuthStatusInfo = StateThunk<&Authentication::GetAuthStatusInfo>,
                      .GetCommandBuffer =
                          StateThunk<&ToolInterface::GetBuffer<&ToolSmiContext::commandBuffer>>,
                      .GetImageBuffer =
                          StateThunk<&ToolInterface::GetBuffer<&ToolSmiContext::imageBuffer>>,
                      .IsInImageBuffer =
                          StateThunk<&ToolInterface::IsInBuffer<&ToolSmiContext::imageBuffer>>,
                      .ExecuteCommandRange = StateThunk<&ToolInterface::ExecuteRange>},
      context_(settings, oem) {}

EFI_STATUS ToolInterface::Start() {
  const Settings& settings = context_.settings;
  TRY(StartLibraries());
  TRY(context_.commandBuffer.Allocate(settings.commandBuffer));
  TRY(context_.imageBuffer.Allocate(settings.imageBuffer));
  context_.smram = TRY(SmramMap::Load());
  TRY(context_.caller.Start());
  context_.flash.Start();
  // Before the commands, so that the finish preparation can find the marker once.
  TRY(UpdateMarkerLibConstructor());
  TRY(StartCommands());

  if (settings.refuseAfterExitBootServices) {
    TRY(exitBootServices_.Register<&ToolInterface::OnExitBootServices>(
        EDKII_SMM_EXIT_BOOT_SERVICES_PROTOCOL::Guid));
  }
  TRY(smi_.Register<&ToolInterface::ToolSmiDispatcher>(ToolSwSmi));
  return InstallProtocol<ToolSmiProtocol>(*this);
}

EFI_STATUS ToolInterface::StartLibraries() const {
  TRY(EcLibConstructor());
  TRY(FirmwareInfoLibConstructor());
  TRY(UpdateProgressLibConstructor(context_.settings.topSwap.numbering));
  return WaypointLibConstructor();
}

EFI_STATUS ToolInterface::StartCommands() {
  for (const auto start :
       {StartVariableCommands, StartVersionCommand, StartPlatformInfoCommand, StartRomMapCommands,
        StartFlashCommands, StartFinishCommand, StartTopSwapCommand, StartEcCommands,
        StartKeyCopyCommands, StartExtDataCommands, StartSecureFlashCommand, StartBufferCommand})
    TRY(start(context_));
  TRY(StartOnce<Authentication>(context_));
  authentication_ = &ImageState<Authentication>();
  finish_ = &GetFinishPreparation(context_);
  return EFI_SUCCESS;
}

EFI_STATUS ToolInterface::ToolSmiDispatcher() {
  Caller& caller = context_.caller;
  // Nobody's registers are touched on a guess.
  if (!caller.Find(authentication_->ToolSessionToken()))
    return EFI_NOT_FOUND;
  const ScopeExit answer{[&] { caller.Answer(); }};
  if (!IsServing()) {
    caller.InlineSetToolStatus(ToolStatus::Refused);
    return EFI_NOT_FOUND;
  }

  const auto command = static_cast<ToolCommand>(caller.InlineGet(Ah));
  const CommandChains::Chain chain = context_.chains.Find(command);
  ToolStatus status = authentication_->Admit(command);
  if (status == ToolStatus::Success) {
    status = chain != nullptr ? Serve(command, chain) : ToolStatus::NotSupported;
    authentication_->Conclude(command, status);
  }
  caller.InlineSetToolStatus(status);
  return chain != nullptr ? EFI_SUCCESS : EFI_NOT_FOUND;
}

bool ToolInterface::FindServices() {
  hasVariableService_ = hasVariableService_ || Succeeded(VariableServices());
  hasServices_ = hasVariableService_ && Succeeded(context_.flash.Protocol());
  return hasServices_;
}

ToolStatus ToolInterface::Serve(ToolCommand command, CommandChains::Chain chain) {
  finish_->Prepare(command);
  return MapToolStatus(command, EFI_STATUS{Run(command, chain, 0, UINT8_MAX)});
}

size_t ToolInterface::Run(ToolCommand command, CommandChains::Chain chain, uint8_t low,
                          uint8_t high) {
  if (chain == nullptr)
    return HandlerResultOf(EFI_NOT_FOUND);

  const CommandChains& chains = context_.chains;
  CommandChains::Link link;
  for (bool found = chains.First(chain, low, high, link); found;) {
    if (const size_t result = link.entry->handler(link.chain, link.entry);
        result != ToolChainContinue)
      return result == ToolChainDone ? 0 : result;

    found = chains.Next(command, link, low);
    // Each handler is to find the query, but the tool is to find the last handler's reply.
    if (found && command == ToolCommand::QueryExtData) {
      if (const EFI_STATUS status = RestoreQuery(); Failed(status))
        return HandlerResultOf(status);
    }
  }
  return 0;
}

EFI_STATUS ToolInterface::RestoreQuery() { return RestoreExtDataInput(context_); }

EFI_STATUS ToolInterface::Register(ToolCommand command, ToolHandler handler, uint8_t priority) {
  return context_.chains.RegisterCommand(command, handler, priority);
}

EFI_STATUS ToolInterface::Unregister(ToolCommand command, uint8_t low, uint8_t high) {
  return context_.chains.UnregisterCommand(command, low, high);
}

uint32_t ToolInterface::ReadRegister(EFI_SMM_SAVE_STATE_REGISTER name) {
  return context_.caller.Get({name});
}

EFI_STATUS ToolInterface::WriteRegister(EFI_SMM_SAVE_STATE_REGISTER name, uint32_t value) {
  return context_.caller.Write(name, value);
}

BOOLEAN ToolInterface::TouchesSmram(uint64_t address, uint64_t size) const {
  return !context_.smram.IsOutside({address, size});
}

template <ToolBuffer ToolSmiContext::* Buffer>
BOOLEAN ToolInterface::IsInBuffer(uint64_t address, uint64_t size) const {
  return (context_.*Buffer).Contains({address, size});
}

template <ToolBuffer ToolSmiContext::* Buffer>
EFI_STATUS ToolInterface::GetBuffer(uint64_t* address, uint64_t* size) const {
  if (address == nullptr || size == nullptr)
    return EFI_INVALID_PARAMETER;
  *address = (context_.*Buffer).Range().base;
  *size = (context_.*Buffer).Range().size;
  return EFI_SUCCESS;
}

}  // namespace qyx::tool_interface
