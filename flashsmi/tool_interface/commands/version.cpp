// Command 0x10: the tool introduces itself, and learns whether there is power enough to flash.
#include "flashsmi/tool_interface/chipset_services.h"
#include "flashsmi/tool_interface/commands/commands.h"

namespace qyx::tool_interface {
namespace {

// Compared digit by digit, not as a number.
constexpr std::array FirstVersionWithLargeBlocks = {'2', '1', '4'};
constexpr uint8_t FullBattery = 100;

class VersionCommand : public CommandTopic {
 public:
  using CommandTopic::CommandTopic;

  EFI_STATUS Start() {
    using enum ToolCommand;
    static constexpr auto Table = HandlerTable<VersionCommand>({
        {GetVersion, "S10Cs_GetPermission", Handler<&VersionCommand::GetPermission>},
        {GetVersion, "S10OemGetPermission", Handler<&VersionCommand::GetOemPermission>},
        {GetVersion, "S10OemGetAcStatus00", Handler<&VersionCommand::ReportAcStatus>},
        {GetVersion, "S10OemBatterylife00", Handler<&VersionCommand::ReportBatteryLife>},
        {GetVersion, "S10Kn_GetVersion000", Handler<&VersionCommand::ReportVersion>},
        {GetVersion, "S10Kn_InitOemHelp00", Handler<&VersionCommand::ClearOemHelp>},
        {GetVersion, "S10Kn_GetVendorID00", Handler<&VersionCommand::ReportVendorId>},
        {GetVersion, "S10Kn_GetBatteryLow", Handler<&VersionCommand::ReportLowThreshold>},
    });
    return RegisterCommandTable(context_.chains, Table, *this);
  }

 private:
  EFI_STATUS GetPermission() {
    const VersionRecord record = TRY(ReadRecord());
    context_.toolKnowsLargeBlocks = std::ranges::equal(
        record.toolVersion, FirstVersionWithLargeBlocks, std::ranges::greater_equal{});
    uint16_t permission = ToolPermitted;
    if (const auto check = FindChipsetMember(&Chipset::CheckToolHeader))
      check(&record, &permission);
    caller_.Set(Ax, permission);
    return EFI_SUCCESS;
  }

  EFI_STATUS GetOemPermission() {
    const uint32_t permission = caller_.Get(Ax);
    context_.oem.CheckPermission(TRY(ReadRecord()));
    caller_.Set(Ax, permission);
    return EFI_SUCCESS;
  }

  EFI_STATUS ReportAcStatus() {
    TRY(buffer_.Require({caller_.Get(Edi), VersionRecord::RequiredSpace}));
    uint8_t acPresent = 1;
    context_.oem.GetAcStatus(acPresent);
    return Reply([&](PowerRecord& reply) { reply.acPresent = acPresent; });
  }

  EFI_STATUS ReportBatteryLife() {
    TRY(buffer_.Require({caller_.Get(Edi), VersionRecord::RequiredSpace}));
    uint8_t percentage = FullBattery;
    context_.oem.GetBatteryLife(percentage);
    return Reply([&](PowerRecord& reply) { reply.batteryPercentage = percentage; });
  }

  EFI_STATUS ReportVersion() {
    caller_.Set(Cx, context_.settings.interfaceVersion);
    return EFI_SUCCESS;
  }

  EFI_STATUS ClearOemHelp() {
    return Reply([](PowerRecord& reply) { reply.oemHelp1 = reply.oemHelp2 = 0; });
  }

  EFI_STATUS ReportVendorId() {
    return Reply([&](PowerRecord& reply) { reply.oemVendorId = context_.settings.oemVendorId; });
  }

  EFI_STATUS ReportLowThreshold() {
    return Reply([&](PowerRecord& reply) {
      reply.batteryLowThreshold = context_.settings.batteryLowThreshold;
    });
  }

  Result<VersionRecord> ReadRecord() const {
    const auto record = TRY(buffer_.Read<VersionRecord>(caller_.Get(Edi)));
    if (record.signature != VersionRecord::ExpectedSignature)
      return EFI_UNSUPPORTED;
    return record;
  }

  // Each handler fills in its own fields, and leaves those of the others.
  EFI_STATUS Reply(auto fill) const {
    const uint64_t address = caller_.Get(Edi);
    auto reply = TRY(buffer_.Read<PowerRecord>(address));
    fill(reply);
    return buffer_.Write(address, reply);
  }
};

}  // namespace

EFI_STATUS StartVersionCommand(ToolSmiContext& context) {
  return StartTopic<VersionCommand>(context, TopicSlot::Version);
}

}  // namespace qyx::tool_interface
