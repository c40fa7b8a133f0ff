// Command 0x11: the model, the firmware's version, and the extended information.
#include "flashsmi/tool_interface/commands/commands.h"
#include "library/firmware_info/firmware_info.h"

namespace qyx::tool_interface {
namespace {

// The size that a record must declare, and the room that it must have however little it declares.
constexpr size_t SmallestExtendedInfo = sizeof(ExtendedInfoHeader) + 1;
constexpr size_t ExtendedInfoSpace = SmallestExtendedInfo + sizeof(ExtendedInfoEntry);

Result<Bytes> DescribeBuildTime(ToolSmiContext&) {
  const String date = TRY(GetFirmwareInfoString(FirmwareInfoItem::BuildDate));
  const String time = TRY(GetFirmwareInfoString(FirmwareInfoItem::BuildTime));
  return ByteWriter{}.WriteBytes(ContentOf(date)).Write(u' ').WriteString(time.View()).Finish();
}

struct InfoProvider {
  ExtendedInfoType type;
  Result<Bytes> (*describe)(ToolSmiContext& context);
  void (*onReported)(ToolSmiContext& context) = nullptr;
};

constexpr InfoProvider InfoProviders[] = {
    {ExtendedInfoType::BuildTime, DescribeBuildTime},
    {ExtendedInfoType::TopSwapLayout, DescribeTopSwap, OnTopSwapReported},
};

// Appends the entries that fit, and counts them in the header. Gives the bytes that all would take.
Result<size_t> CollectEntries(ToolSmiContext& context, ExtendedInfoHeader& header,
                              MutableByteSpan space) {
  header.sizeOrCount = 0;
  size_t needed = 0;
  for (const InfoProvider& provider : InfoProviders) {
    const Result<Bytes> data = provider.describe(context);
    if (data.Status() == EFI_OUT_OF_RESOURCES)
      return Refusal(ToolStatus::OutOfResources);
    if (!data)
      continue;

    header.signature = ExtendedInfoHeader::ReplySignature;
    const ExtendedInfoEntry entry{provider.type, static_cast<uint32_t>(data->size())};
    const size_t offset = std::exchange(needed, needed + sizeof entry + data->size());
    if (needed > space.size())
      continue;
    TRY(WriteAt(space, offset, entry));
    TRY(WriteBytesAt(space, offset + sizeof entry, *data));
    ++header.sizeOrCount;
    if (provider.onReported != nullptr)
      provider.onReported(context);
  }
  return needed;
}

class PlatformInfoCommand : public CommandTopic {
 public:
  using CommandTopic::CommandTopic;

  EFI_STATUS Start() {
    using enum ToolCommand;
    using Self = PlatformInfoCommand;
    static constexpr auto Table = HandlerTable<Self>({
        {GetPlatformInfo, "S11Kn_GetModelName0", Handler<&Self::ReportModelName>},
        {GetPlatformInfo, "S11Kn_GModelVersion", Handler<&Self::ReportModelVersion>},
        {GetPlatformInfo, "S11OemFbtsApCheck00", Handler<&Self::CheckApplication>},
        {GetPlatformInfo, "S11Kn_UpExtPlatform", Handler<&Self::ReportExtendedInfo>},
    });
    return RegisterCommandTable(context_.chains, Table, *this);
  }

 private:
  EFI_STATUS ReportModelName() {
    return ReportText(FirmwareInfoItem::Product, offsetof(ModelRecord, name),
                      sizeof ModelRecord::name);
  }

  EFI_STATUS ReportModelVersion() {
    return ReportText(FirmwareInfoItem::Version, offsetof(ModelRecord, version),
                      sizeof ModelRecord::version);
  }

  EFI_STATUS ReportText(FirmwareInfoItem item, size_t offset, size_t size) const {
    const auto field =
        TRY(buffer_.Map({caller_.Get(Edi), sizeof(ModelRecord)})).subspan(offset, size);
    std::ranges::fill(field, 0);
    const Result<String> text = GetFirmwareInfoString(item);
    if (!text)
      return Refusal(ToolStatus::NoModelInfo);
    const ByteSpan bytes = ContentOf(*text);
    return WriteBytesAt(field, 0, bytes.first(std::min(bytes.size(), size)));
  }

  EFI_STATUS CheckApplication() {
    caller_.Set(Ah, context_.oem.CheckApplication());
    return EFI_SUCCESS;
  }

  EFI_STATUS ReportExtendedInfo() {
    const uint64_t address = caller_.Get(Esi);
    TRY(buffer_.Require({address, SmallestExtendedInfo}));
    auto header = TRY(buffer_.Read<ExtendedInfoHeader>(address));
    if (header.signature != EmptyBufferSignature)
      return EFI_SUCCESS;
    if (header.sizeOrCount < SmallestExtendedInfo)
      return EFI_UNSUPPORTED;
    TRY(buffer_.Require({address, ExtendedInfoSpace}));
    const auto space = TRY(buffer_.Map({address, header.sizeOrCount})).subspan(sizeof header);

    const size_t needed = TRY(CollectEntries(context_, header, space));
    const bool fits = needed <= space.size();
    if (!fits)
      header.sizeOrCount = static_cast<uint32_t>(needed);
    TRY(buffer_.Write(address, header));
    return fits ? EFI_SUCCESS : EFI_BUFFER_TOO_SMALL;
  }
};

}  // namespace

EFI_STATUS StartPlatformInfoCommand(ToolSmiContext& context) {
  return StartTopic<PlatformInfoCommand>(context, TopicSlot::PlatformInfo);
}

}  // namespace qyx::tool_interface
