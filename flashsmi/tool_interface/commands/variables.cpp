// Commands 0x00, 0x01 and 0x05: UEFI variables, through the SMM variable service.
#include "flashsmi/tool_interface/commands/commands.h"
#include "library/variable/variable.h"

namespace qyx::tool_interface {
namespace {

// Checked copies of what commands 0x00 and 0x01 point to.
struct VariableRequest {
  uint64_t tableAddress = 0;
  ToolVariableTable table;
  EFI_GUID vendor{};
  String name;
  MutableByteSpan data;  // In the command buffer.
};

class VariableCommands : public CommandTopic {
 public:
  using CommandTopic::CommandTopic;

  EFI_STATUS Start() {
    using enum ToolCommand;
    static constexpr auto Table = HandlerTable<VariableCommands>({
        {ReadVariable, "S00Kn_VatsRead00000", Handler<&VariableCommands::Read>},
        {WriteVariable, "S01Kn_VatsWrite0000", Handler<&VariableCommands::Write>},
        {GetNextVariable, "S05Kn_VatsGetNext00", Handler<&VariableCommands::GetNext>},
    });
    return RegisterCommandTable(context_.chains, Table, *this);
  }

 private:
  EFI_STATUS Read() {
    VariableRequest request;
    TRY(TakeRequest(request));
    size_t size = request.data.size();
    const EFI_STATUS status =
        TRY(VariableServices())
            .SmmGetVariable(request.name.CString(), &request.vendor, &request.table.attributes,
                            &size, request.data.data());
    if (Succeeded(status) || status == EFI_BUFFER_TOO_SMALL) {
      request.table.dataSize = static_cast<uint32_t>(size);
      TRY(buffer_.Write(request.tableAddress, request.table));
    }
    return status;
  }

  EFI_STATUS Write() {
    VariableRequest request;
    TRY(TakeRequest(request));
    const Bytes data = TRY(Bytes::From(request.data));
    if (static_cast<uint8_t>(Sum8(data) + request.table.checksum) != 0)
      return Refusal(ToolStatus::VariableChecksumMismatch);
    const uint32_t attributes =
        request.table.attributes != 0 ? request.table.attributes : NonVolatileRuntimeAccess;
    if (Failed(VarLibSetVariable({request.name.CString(), request.vendor}, attributes, data)))
      return Refusal(ToolStatus::VariableError);
    return EFI_SUCCESS;
  }

  EFI_STATUS GetNext() {
    const uint64_t address = caller_.Get(Esi);
    EFI_GUID vendor = TRY(buffer_.Read<EFI_GUID>(address));
    const MutableByteSpan nameBuffer =
        TRY(buffer_.Map({address + sizeof vendor, caller_.Get(Ecx)}));
    // The copy has a terminator beyond the caller's bytes, whatever they are.
    String name;
    TRY(name.Resize(DivideRoundingUp(nameBuffer.size(), sizeof(char16_t))));
    const MutableByteSpan nameCopy = MutableBytesAt(name.data(), nameBuffer.size());
    TRY(WriteBytesAt(nameCopy, 0, nameBuffer));

    size_t size = nameBuffer.size();
    const EFI_STATUS status = VarLibGetNextVariableName(size, name.data(), vendor);
    if (Succeeded(status) || status == EFI_BUFFER_TOO_SMALL)
      caller_.Set(Ecx, size);
    TRY(status);
    TRY(WriteBytesAt(nameBuffer, 0, TRY(Slice(nameCopy, 0, size))));
    return buffer_.Write(address, vendor);
  }

  // Fills a new request in place, since a result would move the name once more.
  EFI_STATUS TakeRequest(VariableRequest& request) const {
    request.tableAddress = caller_.Get(Edi);
    TRY(buffer_.ReadBytes(request.tableAddress, MutableBytesOf(request.table)));
    const ToolVariableTable& table = request.table;
    if (table.version != ToolVariableTable::ExpectedVersion)
      return Refusal(ToolStatus::VariableTableVersion);
    if (table.signature != ToolVariableTable::ExpectedSignature)
      return EFI_INVALID_PARAMETER;

    const uint64_t nameAddress = caller_.Get(Esi);
    TRY(buffer_.ReadBytes(nameAddress, MutableBytesOf(request.vendor)));
    TRY(CopyName(nameAddress + sizeof request.vendor, request.name));

    const AddressRange tableWithData{request.tableAddress, sizeof table + table.dataSize};
    request.data = TRY(buffer_.Map(tableWithData)).subspan(sizeof table);
    if (tableWithData.Overlaps({nameAddress, sizeof request.vendor + request.name.SizeInBytes()}))
      return Refusal(ToolStatus::OutsideBuffer);
    return EFI_SUCCESS;
  }

  EFI_STATUS CopyName(uint64_t address, String& name) const {
    while (const char16_t character = TRY(buffer_.Read<char16_t>(address))) {
      TRY(name.Append(character));
      address += sizeof character;
    }
    return EFI_SUCCESS;
  }
};

}  // namespace

EFI_STATUS StartVariableCommands(ToolSmiContext& context) {
  return StartTopic<VariableCommands>(context, TopicSlot::Variables);
}

}  // namespace qyx::tool_interface
