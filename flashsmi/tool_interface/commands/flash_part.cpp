// Commands 0x13, 0x14, 0x15 and 0x1B: describing, reading and writing the flash.
//
// The chipset's after-hook must run even when the read or write fails. So those two handlers leave
// their outcome in the caller's AL, and let the chain go on.
#include "flashsmi/tool_interface/chipset_services.h"
#include "flashsmi/tool_interface/commands/commands.h"
#include "library/chipset/chipset.h"
#include "library/ec/ec.h"
#include "library/flash_map/flash_map.h"

namespace qyx::tool_interface {
namespace {

constexpr uint16_t SmallBlockSize = 4 * KiB / FlashBlockUnit;

// What the registers of a read or write name.
struct Transfer {
  MutableByteSpan data;  // In the command buffer.
  AddressRange flash;
};

ToolStatus EraseAndWrite(Flash& flash, const Transfer& transfer) {
  for (unsigned writes = 0; writes < FlashAttempts; ++writes) {
    for (unsigned erases = 1; Failed(flash.Erase(transfer.flash)); ++erases) {
      if (erases == FlashAttempts)
        return ToolStatus::EraseFailed;
    }
    if (Succeeded(flash.Write(transfer.flash.base, transfer.data)))
      return ToolStatus::Success;
  }
  return ToolStatus::ProgramFailed;
}

FlashBlockMap BlockMapOf(const FlashDeviceContext& part, bool toolKnowsLargeBlocks) {
  if (toolKnowsLargeBlocks || part.blockSize <= SmallBlockSize)
    return {part.blockSize, part.blockCount};
  return {SmallBlockSize,
          static_cast<uint16_t>(part.blockCount * (part.blockSize / SmallBlockSize))};
}

class FlashCommands : public CommandTopic {
 public:
  using CommandTopic::CommandTopic;

  EFI_STATUS Start() {
    using enum ToolCommand;
    static constexpr auto Table = HandlerTable<FlashCommands>({
        {GetFlashPartInfo, "S13Kn_FlashPartInfo", Handler<&FlashCommands::ReportPart>},
        {ReadFlash, "S14Cs_DoBeforeRead0", Handler<&FlashCommands::BeforeRead>},
        {ReadFlash, "S14Kn_FbtsReadProce", Handler<&FlashCommands::Read>},
        {ReadFlash, "S14Cs_DoAfterRead00", Handler<&FlashCommands::AfterRead>},
        {WriteFlash, "S15Cs_DoBeforeWrite", Handler<&FlashCommands::BeforeWrite>},
        {WriteFlash, "S15Kn_FbtsWriteProc", Handler<&FlashCommands::Write>},
        {WriteFlash, "S15Cs_DoAfterWrite0", Handler<&FlashCommands::AfterWrite>},
        {SkipMicrocodeCheck, "S1BKn_SkipMcCheck00", Handler<&FlashCommands::Acknowledge>},
    });
    return RegisterCommandTable(context_.chains, Table, *this);
  }

 private:
  EFI_STATUS ReportPart() {
    TRY(buffer_.Require({caller_.Get(Edi), sizeof(FlashPartInfo)}));
    TRY(buffer_.Require({caller_.Get(Esi), sizeof(FlashBlockMap)}));
    FlashAccessProtocol* access = TRY(context_.flash.Protocol());
    FlashDeviceContext part{};
    TRY(access->GetFlashInfo(access, &part));

    FlashPartInfo info{
        .sizeCode = part.sizeCode, .secondName = part.secondName, .deviceId = part.deviceId};
    std::copy_n(part.firstName.begin(), info.firstName.size(), info.firstName.begin());
    FlashBlockMap blocks = BlockMapOf(part, context_.toolKnowsLargeBlocks);
    const uint32_t blockBytes = part.blockSize * FlashBlockUnit;
    if (part.sizeCode == FlashSizeNotCoded) {
      info.totalSize = part.blockCount * blockBytes;
    } else if (uint8_t components; Succeeded(access->GetComponentCount(access, &components))) {
      info.sizeCode = FlashSizeNotCoded;
      info.totalSize = static_cast<uint32_t>(context_.flash.Range().size);
      // Tools rely on this being added even where there is no second component.
      if (blockBytes != 0)
        blocks.blockCount += context_.flash.SecondComponentSize() / blockBytes;
    }
    TRY(buffer_.Write(caller_.Get(Edi), info));
    return buffer_.Write(caller_.Get(Esi), blocks);
  }

  EFI_STATUS BeforeRead() {
    return RunBeforeHook([](void* data, size_t* size, size_t* address) {
      return RunChipsetStep(&Chipset::BeforeFlashRead, address, size, data);
    });
  }

  EFI_STATUS Read() {
    if (!std::exchange(hasRead_, true))
      QuietPlatform();
    const auto transfer = CheckTransfer();
    if (!transfer)
      caller_.SetToolStatus(ToolStatus::OutsideBuffer);
    else if (Failed(context_.flash.Read(transfer->flash.base, 0, transfer->data)))
      caller_.SetToolStatus(ToolStatus::ReadWriteFailed);
    else
      caller_.SetToolStatus(ToolStatus::Success);
    return EFI_SUCCESS;
  }

  EFI_STATUS AfterRead() { return RunAfterHook(&Chipset::AfterFlashRead); }

  EFI_STATUS BeforeWrite() {
    return RunBeforeHook([](void* data, size_t* size, size_t* address) {
      return RunChipsetStep(&Chipset::BeforeFlashWrite, data, size, address);
    });
  }

  EFI_STATUS Write() {
    const auto transfer = CheckTransfer();
    if (!transfer)
      caller_.SetToolStatus(ToolStatus::OutsideBuffer);
    else if (!MayWrite(transfer->flash))
      caller_.SetToolStatus(ToolStatus::ProgramFailed);
    else
      caller_.SetToolStatus(EraseAndWrite(context_.flash, *transfer));
    return EFI_SUCCESS;
  }

  EFI_STATUS AfterWrite() { return RunAfterHook(&Chipset::AfterFlashWrite); }

  // There is no microcode check to skip.
  EFI_STATUS Acknowledge() { return EFI_SUCCESS; }

  Result<Transfer> CheckTransfer() const {
    const AddressRange flash{caller_.Get(Edi), caller_.Get(Ecx)};
    // Any other address would let the tool read memory or devices with the rights of SMM.
    if (!context_.flash.Range().Contains(flash) || !context_.smram.IsOutside(flash))
      return Refusal(ToolStatus::OutsideBuffer);
    return Transfer{TRY(buffer_.Map({caller_.Get(Esi), flash.size})), flash};
  }

  bool MayWrite(AddressRange range) const {
    if (!context_.writesRestricted)
      return true;
    const auto region = FdmFindRegionById(RomMapType3Region, WriteWindowRegionId);
    return region && context_.flash.ToolRange({region->base, context_.settings.writeWindowSize})
                         .Contains(range);
  }

  // The hook may change the size and the address, so the next handler checks them again.
  EFI_STATUS RunBeforeHook(EFI_STATUS (*hook)(void* data, size_t* size, size_t* address)) const {
    const Transfer transfer = TRY(CheckTransfer());
    size_t size = transfer.flash.size;
    size_t address = transfer.flash.base;
    if (const EFI_STATUS status = hook(transfer.data.data(), &size, &address);
        status != EFI_SUCCESS)
      return status;
    caller_.Set(Ecx, size);
    caller_.Set(Edi, address);
    return EFI_SUCCESS;
  }

  // Without a hook, a failure must still reach the tool.
  EFI_STATUS RunAfterHook(auto member) const {
    const uint32_t outcome = caller_.Get(Al);
    const auto hook = FindChipsetMember(member);
    if (hook == nullptr)
      return EFI_STATUS{outcome};
    return EFI_STATUS{hook(outcome == 0 ? EFI_SUCCESS : EFI_STATUS{EFI_ERROR_BIT | outcome})};
  }

  // A flash run begins with a read. A controller that does not answer is no reason to stop it.
  static void QuietPlatform() {
    (void)KbcDisableKeyboard();
    (void)EcSetIdle(false);
    SetFlashAccessPcrBit(false);
  }

  bool hasRead_ = false;
};

}  // namespace

EFI_STATUS StartFlashCommands(ToolSmiContext& context) {
  return StartTopic<FlashCommands>(context, TopicSlot::Flash);
}

}  // namespace qyx::tool_interface
