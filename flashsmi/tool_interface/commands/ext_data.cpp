// Commands 0x41, 0x42 and 0x47: typed requests that the chipset or the OEM serves. The query
// chooses the type for the writes and reads that follow it.
#include "flashsmi/tool_interface/chipset_services.h"
#include "flashsmi/tool_interface/commands/commands.h"

namespace qyx::tool_interface {
namespace {

constexpr ExtDataType FirstPlatformType{0x50};
constexpr ExtDataType LastSharedType{0x53};  // Up to here, the OEM gets what the chipset leaves.
constexpr ExtDataType LastPlatformType{0x5F};

// In CL of command 0x42.
constexpr uint8_t LastPassiveAction = 2;
constexpr uint8_t RebootAction = 3;
constexpr uint8_t ShutDownAction = 4;
constexpr uint8_t ContinueAction = 0xEF;

constexpr CpuRegister WriteControl{Ecx.name, {8, 24}};

bool IsAccepted(ExtDataType type) {
  return type == ExtDataType::VideoBios || type == ExtDataType::Oem ||
         (type >= FirstPlatformType && type <= LastPlatformType);
}

// One handler's copy of the query, and the reply that it starts from.
struct Exchange {
  ExtDataInputRecord input;
  ExtDataOutputRecord output;
};

using OemQuery = EFI_STATUS (OemServices::*)(const ExtDataInputRecord&, ExtDataOutputRecord&);

class ExtDataCommands : public CommandTopic {
 public:
  using CommandTopic::CommandTopic;

  EFI_STATUS Start() {
    using enum ToolCommand;
    using Self = ExtDataCommands;
    static constexpr auto Table = HandlerTable<Self>({
        {QueryExtData, "S41Kn_CommuSaveRegs", Handler<&Self::SaveQuery>},
        {QueryExtData, "S41Cs_ExtDataCommun", Handler<&Self::QueryChipset>},
        {QueryExtData, "S41OemT01Vbios00000", Handler<&Self::QueryVideoBios>},
        {QueryExtData, "S41OemT54LogoUpdate", Handler<&Self::QueryLogoUpdate>},
        {QueryExtData, "S41OemT55CheckSignB", Handler<&Self::QuerySignatureCheck>},
        {QueryExtData, "S41OemReservedFun00", Handler<&Self::QueryReserved>},
        {QueryExtData, "S41Kn_ExtDataCommun", Handler<&Self::ReplyByDefault>},
        {WriteExtData, "S42Cs_ExtDataWrite0", Handler<&Self::Write>},
        {WriteExtData, "S42Cs_DShutdownMode", Handler<&Self::TakeAction>},
        {ReadExtData, "S47Cs_ExtDataRead00", Handler<&Self::Read>},
    });
    return RegisterCommandTable(context_.chains, Table, *this);
  }

  EFI_STATUS RestoreInput() const {
    return saved_ ? buffer_.Write(caller_.Get(Ecx), *saved_) : EFI_SUCCESS;
  }

 private:
  EFI_STATUS SaveQuery() {
    saved_.reset();
    const auto input = TRY(buffer_.Read<ExtDataInputRecord>(caller_.Get(Ecx)));
    TRY(RequireSpace(input, sizeof input));
    if (input.signature != ExtDataInputRecord::ExpectedSignature)
      return EFI_UNSUPPORTED;
    if (!IsAccepted(input.type))
      return EFI_INVALID_PARAMETER;
    saved_ = input;
    caller_.SetToolStatus(ToolStatus::Success);
    return EFI_SUCCESS;
  }

  EFI_STATUS QueryChipset() {
    Exchange exchange;
    TRY(Prepare(sizeof(ExtDataOutputRecord), exchange));
    // The member writes its reply over the input, which is the shorter of the two.
    union {
      ExtDataInputRecord input;
      ExtDataOutputRecord reply{};
    } record;
    record.input = exchange.input;
    const EFI_STATUS answer = AskChipset(&Chipset::ExtDataQuery, &record.input, &exchange.output);
    if (Succeeded(answer) || answer == EFI_MEDIA_CHANGED)
      TRY(Reply(exchange));
    if (Succeeded(answer))
      return ChainDone;
    const ExtDataType type = exchange.input.type;
    const bool isShared = type >= FirstPlatformType && type <= LastSharedType;
    return LeavesWork(answer) && isShared ? EFI_SUCCESS : answer;
  }

  EFI_STATUS QueryVideoBios() {
    return QueryOem(ExtDataType::VideoBios, &OemServices::QueryVideoBios,
                    sizeof(ExtDataInputRecord));
  }

  EFI_STATUS QueryLogoUpdate() {
    return QueryOem(ExtDataType::LogoUpdate, &OemServices::QueryLogoUpdate);
  }

  EFI_STATUS QuerySignatureCheck() {
    return QueryOem(ExtDataType::SignatureCheck, &OemServices::QuerySignatureCheck);
  }

  EFI_STATUS QueryOem(ExtDataType type, OemQuery hook, size_t space = sizeof(ExtDataOutputRecord)) {
    Exchange exchange;
    TRY(Prepare(space, exchange));
    if (exchange.input.type != type)
      return EFI_SUCCESS;
    TRY(RequireSpace(exchange.input, sizeof exchange.output));
    TRY(Ask(hook, exchange));
    return ChainDone;
  }

  EFI_STATUS QueryReserved() {
    Exchange exchange;
    TRY(Prepare(sizeof(ExtDataOutputRecord), exchange));
    return Ask(&OemServices::QueryReserved, exchange);
  }

  EFI_STATUS ReplyByDefault() {
    Exchange exchange;
    TRY(Prepare(sizeof(ExtDataOutputRecord), exchange));
    return Reply(exchange);
  }

  // Fills a new exchange in place, since a result would copy the records once more at each
  // handler. The reply stays as it starts, empty, unless an earlier handler's is carried on.
  EFI_STATUS Prepare(size_t space, Exchange& exchange) const {
    const uint64_t address = caller_.Get(Ecx);
    TRY(buffer_.Require({address, space}));
    TRY(buffer_.ReadBytes(address, MutableBytesOf(exchange.input)));
    // An earlier handler's reply is carried on.
    if (exchange.input.signature == ExtDataOutputRecord::ExpectedSignature && saved_) {
      TRY(buffer_.ReadBytes(address, MutableBytesOf(exchange.output)));
      exchange.input = *saved_;
      TRY(RestoreInput());
    }
    if (!IsAccepted(exchange.input.type))
      return EFI_INVALID_PARAMETER;
    if (exchange.input.signature != ExtDataInputRecord::ExpectedSignature)
      return EFI_UNSUPPORTED;
    return EFI_SUCCESS;
  }

  // For `space` bytes, and for what the record declares if that is more.
  EFI_STATUS RequireSpace(const ExtDataInputRecord& input, size_t space) const {
    return buffer_.Require({caller_.Get(Ecx), std::max(space, size_t{input.size})});
  }

  EFI_STATUS Ask(OemQuery hook, Exchange& exchange) const {
    const EFI_STATUS answer = (context_.oem.*hook)(exchange.input, exchange.output);
    return answer == EFI_MEDIA_CHANGED ? Reply(exchange) : EFI_SUCCESS;
  }

  EFI_STATUS Reply(const Exchange& exchange) const {
    return buffer_.Write(caller_.Get(Ecx), exchange.output);
  }

  EFI_STATUS Write() {
    const uint32_t address = caller_.Get(Esi);
    size_t size = caller_.Get(Edi);
    size_t control = caller_.Get(WriteControl);
    TRY(buffer_.Require({address, size}));
    const EFI_STATUS answer = AskChipset(&Chipset::ExtDataWrite, SavedType(), address, &size,
                                         &control, static_cast<uint8_t>(caller_.Get(Cl)));
    if (!LeavesWork(answer))
      return Succeeded(answer) ? ChainDone : answer;
    caller_.Set(Edi, size);
    caller_.Set(Ecx, Ch.bits.With(caller_.Get(Ecx), 0) | control << Ch.bits.position);
    return EFI_SUCCESS;
  }

  EFI_STATUS TakeAction() {
    const uint32_t action = caller_.Get(Cl);
    if (action == RebootAction)
      return RunChipsetStep(&Chipset::RebootSystem);
    if (action == ShutDownAction)
      return RunChipsetStep(&Chipset::ShutdownSystem);
    return action <= LastPassiveAction || action == ContinueAction ? EFI_SUCCESS
                                                                   : EFI_INVALID_PARAMETER;
  }

  EFI_STATUS Read() {
    const uint32_t address = caller_.Get(Esi);
    size_t size = TRY(buffer_.Read<uint32_t>(caller_.Get(Edi)));
    TRY(buffer_.Require({address, size}));
    uint64_t source = 0;
    const EFI_STATUS answer =
        AskChipset(&Chipset::ExtDataRead, SavedType(), address, &size, &source);
    if (!LeavesWork(answer))
      return Succeeded(answer) ? ChainDone : answer;
    if (answer == EFI_MEDIA_CHANGED)
      TRY(buffer_.Write(caller_.Get(Edi), static_cast<uint32_t>(size)));
    return EFI_SUCCESS;
  }

  ExtDataType SavedType() const { return saved_ ? saved_->type : ExtDataType::None; }

  std::optional<ExtDataInputRecord> saved_;  // The last query that was accepted.
};

}  // namespace

EFI_STATUS StartExtDataCommands(ToolSmiContext& context) {
  return StartTopic<ExtDataCommands>(context, TopicSlot::ExtData);
}

EFI_STATUS RestoreExtDataInput(ToolSmiContext& context) {
  return context.TopicAt<ExtDataCommands>(TopicSlot::ExtData).RestoreInput();
}

}  // namespace qyx::tool_interface
