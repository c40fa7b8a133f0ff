// Commands 0x20 and 0x21: the embedded controller's firmware, which only the OEM knows how to
// write.
#include "flashsmi/tool_interface/chipset_services.h"
#include "flashsmi/tool_interface/commands/commands.h"

namespace qyx::tool_interface {
namespace {

// In CL of command 0x20.
constexpr uint8_t ResetAction = 1;
constexpr uint8_t ShutDownAfterFlashAction = 5;

// In CL of command 0x21.
constexpr uint32_t DefaultPartCode = 2;
constexpr uint32_t LargestPartCode = 5;
constexpr uint32_t PartCodeIsInRecord = 0xFF;

class EcCommands : public CommandTopic {
 public:
  using CommandTopic::CommandTopic;

  EFI_STATUS Start() {
    using enum ToolCommand;
    static constexpr auto Table = HandlerTable<EcCommands>({
        {WriteEc, "S20OemDoBeforeWrite", Handler<&EcCommands::BeforeWrite>},
        {WriteEc, "S20OemEcIdleTrue000", Handler<&EcCommands::EnterIdle>},
        {WriteEc, "S20OemFetsWrite0000", Handler<&EcCommands::Write>},
        {WriteEc, "S20OemEcIdleFalse00", Handler<&EcCommands::LeaveIdle>},
        {WriteEc, "S20OemDoAfterWrite0", Handler<&EcCommands::AfterWrite>},
        {WriteEc, "S20Cs_ShutdownMode0", Handler<&EcCommands::TakeAction>},
        {GetEcPartInfo, "S21OemGetEcPartInfo", Handler<&EcCommands::ReportPart>},
    });
    return RegisterCommandTable(context_.chains, Table, *this);
  }

 private:
  EFI_STATUS BeforeWrite() {
    const ByteSpan image = TRY(CheckImage());
    const uint32_t control = caller_.Get(Ch);
    context_.oem.BeforeEcWrite(image);
    caller_.Set(Edi, image.size());
    caller_.Set(Ch, control);
    return EFI_SUCCESS;
  }

  EFI_STATUS EnterIdle() {
    context_.oem.SetEcActivity(EcActivity::Idle);
    return EFI_SUCCESS;
  }

  // A failure ends the chain before the reset, but must not leave the controller idle.
  EFI_STATUS Write() {
    const auto image = CheckImage();
    const EFI_STATUS status = image ? context_.oem.WriteEc(*image) : image.Status();
    if (Succeeded(status) || LeavesWork(status))
      return EFI_SUCCESS;
    TRY(LeaveIdle());
    return status;
  }

  EFI_STATUS LeaveIdle() {
    context_.oem.SetEcActivity(EcActivity::Running);
    return EFI_SUCCESS;
  }

  EFI_STATUS AfterWrite() {
    const auto action = static_cast<uint8_t>(caller_.Get(Cl));
    return Succeeded(context_.oem.AfterEcWrite(action)) ? ChainDone : EFI_SUCCESS;
  }

  EFI_STATUS TakeAction() {
    if (caller_.Get(Cl) == ResetAction)
      (void)RunChipsetStep(&Chipset::FullReset);
    else if (caller_.Get(Cl) == ShutDownAfterFlashAction)
      (void)RunChipsetStep(&Chipset::ShutdownAfterEcFlash);
    return EFI_SUCCESS;
  }

  EFI_STATUS ReportPart() {
    uint32_t code = DefaultPartCode;
    if (context_.oem.GetEcPart(code) == EFI_MEDIA_CHANGED && code > LargestPartCode) {
      auto record = TRY(buffer_.Read<EcPartRecord>(caller_.Get(Esi)));
      if (record.signature != EmptyBufferSignature)
        return EFI_BUFFER_TOO_SMALL;
      record.partCode = std::exchange(code, PartCodeIsInRecord);
      TRY(buffer_.Write(caller_.Get(Esi), record));
    }
    caller_.Set(Cl, code);
    return EFI_SUCCESS;
  }

  Result<MutableByteSpan> CheckImage() const {
    const AddressRange image{caller_.Get(Esi), caller_.Get(Edi)};
    if (image.base == 0 || image.size == 0)
      return Refusal(ToolStatus::ReadWriteFailed);
    return buffer_.Map(image);
  }
};

}  // namespace

EFI_STATUS StartEcCommands(ToolSmiContext& context) {
  return StartTopic<EcCommands>(context, TopicSlot::Ec);
}

}  // namespace qyx::tool_interface
