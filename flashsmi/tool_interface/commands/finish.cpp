// Command 0x16: the end of a flash run. The first handlers let the chipset wind up the run, then
// the variables are purified, and the last handlers take the completion action in CL.
#include "flashsmi/tool_interface/chipset_services.h"
#include "flashsmi/tool_interface/commands/commands.h"
#include "flashsmi/tool_interface/purify.h"
#include "flashsmi/tool_interface/resized_variables.h"
#include "include/ec_update.h"
#include "include/lock_box.h"
#include "include/secure_flash.h"
#include "platform/uefi/pcd.h"

namespace qyx::tool_interface {
namespace {

SecureFlashRequest ReadLockBox() {
  auto* boxes = FindProtocol<LockBoxProtocol>();
  auto request = SecureFlashRequest::None;
  size_t size = sizeof request;
  if (boxes == nullptr || Failed(boxes->Restore(boxes, &SecureFlashVariableGuid, &request, &size)))
    return SecureFlashRequest::None;
  return request;
}

EFI_STATUS WriteLockBox(uint8_t value) {
  auto* boxes = TRY(LocateProtocol<LockBoxProtocol>());
  return boxes->Update(boxes, &SecureFlashVariableGuid, 0, &value, sizeof value);
}

class FinishCommand final : public CommandTopic, public FinishPreparation {
 public:
  using CommandTopic::CommandTopic;

  EFI_STATUS Start() {
    using enum ToolCommand;
    static constexpr auto Table = HandlerTable<FinishCommand>({
        {Finish, "S16Cs_CApTerminalte", Handler<&FinishCommand::EndStoppedRun>},
        {Finish, "S16Cs_CNormalFlash0", Handler<&FinishCommand::EndNormalRun>},
        {Finish, "S16Cs_CPartialFlash", Handler<&FinishCommand::EndPartialRun>},
        {Finish, "S16Kn_PurifyVariabl", Handler<&FinishCommand::Purify>},
        {Finish, "S16Cs_FbtsComplete0", Handler<&FinishCommand::Complete>},
        {Finish, "S16Cs_FbtsReboot000", Handler<&FinishCommand::Reboot>},
        {Finish, "S16Cs_FbtsShutDown0", Handler<&FinishCommand::ShutDown>},
        {Finish, "S16Cs_FbtsDoNothing", Handler<&FinishCommand::DoNothing>},
    });
    // The PCD service cannot be asked inside an SMI.
    if (const auto pcdInfo = LocateBootProtocol<EFI_GET_PCD_INFO_PROTOCOL>())
      skuId_ = (*pcdInfo)->GetSku();
    marker_ = FindUpdateMarker();
    return RegisterCommandTable(context_.chains, Table, *this);
  }

  bool IsUpdateDue() override { return ReadLockBox() != SecureFlashRequest::DeferAction; }

  void PrepareFinish() override {
    if (!context_.settings.secureFlash)
      return;

    // An update of the firmware's own is under way, which a reset or shutdown would cut short.
    if (sawUpdateMarker_)
      caller_.Set(Cl, std::to_underlying(CompletionAction::None));
    const SecureFlashRequest request = ReadLockBox();
    mayPurify_ = request != SecureFlashRequest::KeepVariables;
    if (request == SecureFlashRequest::DeferAction &&
        Succeeded(WriteLockBox(static_cast<uint8_t>(caller_.Get(Cl)))))
      caller_.Set(Cl, std::to_underlying(CompletionAction::None));
  }

 private:
  EFI_STATUS EndStoppedRun() {
    const bool stopped = TRY(EndAccessAndReadMode()) == FinishMode::Stopped;
    SetProvisionalStatus(stopped ? RunChipsetStep(&Chipset::ToolTerminated) : EFI_SUCCESS);
    return EFI_SUCCESS;
  }

  EFI_STATUS EndNormalRun() {
    if (TRY(EndAccessAndReadMode()) != FinishMode::Normal)
      return EFI_SUCCESS;
    SetProvisionalStatus(AskChipset(&Chipset::NormalFlashDone));
    // While that variable exists, capsule delivery sees to the embedded controller itself.
    if (uint64_t flag; Failed(ReadVariableInto(WufuFlashEcFlagVariable, MutableBytesOf(flag))))
      ecUpdateIsDue_ = true;
    return EFI_SUCCESS;
  }

  EFI_STATUS EndPartialRun() {
    if (TRY(EndAccessAndReadMode()) == FinishMode::Partial)
      SetProvisionalStatus(RunChipsetStep(&Chipset::PartialFlashDone));
    return EFI_SUCCESS;
  }

  EFI_STATUS Purify() {
    const bool chipsetHasFinished = caller_.Get(Al) == 0;
    if (TRY(EndAccessAndReadMode()) != FinishMode::Normal || !mayPurify_ || chipsetHasFinished)
      return EFI_SUCCESS;
    const EFI_STATUS purified = PurifyVariables(context_.settings.purify, context_.oem);
    const EFI_STATUS checked = DropResizedVariables(context_.flash, skuId_);
    return Failed(purified) ? purified : checked;
  }

  EFI_STATUS Complete() {
    const CompletionAction action = TRY(ReadAction());
    if (std::exchange(ecUpdateIsDue_, false) && context_.settings.updateEcAfterFlash) {
      if (auto* ec = FindProtocol<EcUpdateProtocol>())
        (void)ec->Update(ec);
    }
    return Succeeded(AskChipset(&Chipset::FlashComplete, action)) ? ChainDone : EFI_SUCCESS;
  }

  EFI_STATUS Reboot() { return RunFor(CompletionAction::Reboot, &Chipset::RebootSystem); }
  EFI_STATUS ShutDown() { return RunFor(CompletionAction::ShutDown, &Chipset::ShutdownSystem); }
  EFI_STATUS DoNothing() { return RunFor(CompletionAction::None, &Chipset::CompleteWithoutAction); }

  EFI_STATUS RunFor(CompletionAction action, auto member) const {
    return TRY(ReadAction()) == action ? RunChipsetStep(member) : EFI_SUCCESS;
  }

  Result<FinishMode> EndAccessAndReadMode() const {
    context_.flash.DisableAccess();
    const auto record = TRY(buffer_.Read<FinishRecord>(caller_.Get(Edi)));
    if (!Equal(BytesAt(&record, sizeof record.signature),
               BytesOf(FinishRecord::ExpectedSignature)) ||
        record.size != sizeof record)
      return Refusal(ToolStatus::InvalidParameter);
    return record.mode;
  }

  Result<CompletionAction> ReadAction() const {
    const auto action = static_cast<CompletionAction>(caller_.Get(Cl));
    if (action > CompletionAction::ChipsetReboot)
      return Refusal(ToolStatus::InvalidParameter);
    return action;
  }

  // For a later handler to find in AL.
  void SetProvisionalStatus(EFI_STATUS status) const {
    caller_.SetToolStatus(ToolStatus{static_cast<uint16_t>(status)});
  }

  uint64_t skuId_ = 0;
  bool mayPurify_ = true;
  bool ecUpdateIsDue_ = false;
};

}  // namespace

EFI_STATUS StartFinishCommand(ToolSmiContext& context) {
  return StartTopic<FinishCommand>(context, TopicSlot::Finish);
}

FinishPreparation& GetFinishPreparation(ToolSmiContext& context) {
  return context.TopicAt<FinishCommand>(TopicSlot::Finish);
}

}  // namespace qyx::tool_interface
