// A flash tool's whole run, through real SMIs. It ends in a purify and a reset.
#include "board/backend/shared_devices.h"
#include "board/defaults/flash_layout.h"
#include "include/secure_flash.h"
#include "include/setup_variable.h"
#include "include/tool_records.h"
#include "platform/runtime/protocol.h"
#include "platform/uefi/cpu.h"
#include "tests/support/hostile_values.h"
#include "tests/support/pe_headers.h"
#include "tests/vm/flashsmi/probe.h"
#include "tests/vm/support/check.h"

namespace qyx::test {
namespace {

using enum ToolCommand;

constexpr VariableId Unlisted{u"ToolTest", "7c1e5a92-d640-4b38-95f7-a83b20c6e14d"_guid};
constexpr AddressRange Sector{board::flash_layout::RomMapType12.base, 4 * KiB};
// Well inside the 14 KiB that a handler has, to leave room for a platform's larger services.
constexpr uint64_t StackBudget = 6 * KiB;

uint16_t Ax(const SmiRegisters& registers) { return static_cast<uint16_t>(registers.rax); }

class Tool {
 public:
  EFI_STATUS Run() {
    FindBuffer();
    CheckIdentification();
    auto* processors = MUST(LocateProtocol<EFI_MP_SERVICES_PROTOCOL>());
    const auto onSecondCpu = [](void* tool)
                                 EFIAPI { static_cast<Tool*>(tool)->CheckIdentification(); };
    MUST(processors->StartupThisAP(processors, onSecondCpu, 1, nullptr, 0, this, nullptr));
    MUST(CheckVariables());
    CheckFlash();
    MUST(CheckSmram());
    MUST(CheckStack());
    CheckRestriction();

    Put(0, FinishRecord{.mode = FinishMode::Normal});
    CheckMeasured(Finish, {.rcx = std::to_underlying(CompletionAction::None), .rdi = At(0)});
    CheckEqual(board::SharedDevices().ec.updateCount, 1);
    MUST(qyx::WriteVariable(Unlisted, 7, BytesOf(Sector)));
    // The reset must not hide a check that has failed.
    if (HasFailed())
      return EFI_ABORTED;
    CallTool(Finish, {.rcx = std::to_underlying(CompletionAction::Reboot), .rdi = At(0)});
    Log("The board did not reset");
    return EFI_ABORTED;
  }

 private:
  uint64_t At(size_t offset) const { return buffer_.base + offset; }
  MutableByteSpan Buffer() const { return MutableBytesAt(PointerTo(buffer_.base), buffer_.size); }
  void Put(size_t offset, const auto& record) const {
    CheckSucceeded(WriteAt(Buffer(), offset, record));
  }
  template <typename T>
  T Get(size_t offset) const {
    return *ReadAt<T>(Buffer(), offset);
  }

  void FindBuffer() {
    const SmiRegisters reply = CallTool(GetBuffers);
    buffer_ = {reply.rcx, reply.rdx};
  }

  void CheckIdentification() const {
    const SmiRegisters buffers = CallTool(GetBuffers);
    CheckEqual(Ax(buffers), 0x8300);
    CheckEqual(buffers.rcx, buffer_.base);
    CheckEqual(buffers.rdx, 0x30000);

    Put(0, VersionRecord{});
    const SmiRegisters version = CallTool(GetVersion, {.rdi = At(0)});
    CheckEqual(Ax(version), 0x0100);
    CheckEqual(version.rcx, 0x2007);
    CheckEqual(Get<PowerRecord>(0).acPresent, 1);
    CheckEqual(Get<PowerRecord>(0).batteryPercentage, 80);
    CheckEqual(Get<PowerRecord>(0).batteryLowThreshold, 30);
    CheckEqual(Ax(CallTool(GetPlatformTable)), 0x97EF);

    const SmiRegisters sent{ToolRequest(GetBuffers), ToolSignature + 1, 3, 4, 5, 6};
    SmiRegisters returned = sent;
    RaiseSoftwareSmi(SoftwareSmiPort, returned);
    Check(Equal(BytesOf(returned), BytesOf(sent)));
  }

  SmiRegisters PutVariable(const ToolVariableTable& table) const {
    Put(0, Unlisted.vendor);
    Put(sizeof(EFI_GUID), std::to_array(u"ToolTest"));
    Put(0x100, table);
    Put(0x120, uint32_t{0x04030207});
    return {.rsi = At(0), .rdi = At(0x100)};
  }

  EFI_STATUS CheckVariables() const {
    const auto call = [&](ToolCommand command, const ToolVariableTable& table) {
      return Ax(CallTool(command, PutVariable(table)));
    };
    CheckEqual(call(ToolCommand::WriteVariable, {.dataSize = 4, .checksum = 0xF1}), 0x8112);
    CheckEqual(call(ToolCommand::WriteVariable, {.dataSize = 4, .version = 15}), 0x8113);
    Check(!VariableExists(Unlisted));
    CheckEqual(call(ToolCommand::WriteVariable, {.dataSize = 4, .checksum = 0xF0}), 0x0100);
    uint32_t attributes = 0;
    Check(Equal(TRY(qyx::ReadVariable(Unlisted, &attributes)), BytesOf(uint32_t{0x04030207})));
    CheckEqual(attributes, 7);

    CheckEqual(call(ToolCommand::ReadVariable, {.dataSize = 3}), 0x8002);
    CheckEqual(Get<ToolVariableTable>(0x100).dataSize, 4);
    CheckEqual(call(ToolCommand::ReadVariable, {.dataSize = 0x30000 - 0x120}), 0);
    CheckEqual(call(ToolCommand::ReadVariable, {.dataSize = 0x30000 - 0x120 + 1}), 0x802B);
    return EFI_SUCCESS;
  }

  uint16_t WriteSector(uint8_t filler) const {
    std::ranges::fill(Buffer().first(Sector.size), filler);
    return Ax(CallTool(WriteFlash, {.rcx = Sector.size, .rsi = At(0), .rdi = Sector.base}));
  }

  bool SectorHolds(uint8_t filler) const {
    std::ranges::fill(Buffer().first(Sector.size), ~filler);
    CheckEqual(Ax(CallTool(ReadFlash, {.rcx = Sector.size, .rsi = At(0), .rdi = Sector.base})),
               0x1400);
    return std::ranges::count(Buffer().first(Sector.size), filler) == Sector.size;
  }

  void CheckFlash() const {
    board::NorFlash& cells = board::SharedDevices().flash.cells;
    CheckEqual(WriteSector(0x11), 0x1500);
    Check(SectorHolds(0x11));
    cells.faults.failingErases = 2;
    CheckEqual(WriteSector(0x22), 0x1500);
    Check(SectorHolds(0x22));

    cells.faults.failingErases = board::NorFlash::Faults::Always;
    cells.eraseCount = 0;
    CheckEqual(WriteSector(0x33), 0x9520);
    CheckEqual(cells.eraseCount, 100);
    cells.faults = {};

    // A tool of type 1 has the engine unlocked for its region.
    Put(0, VersionRecord{.toolType = 1});
    CallTool(GetVersion, {.rdi = At(0)});
    CheckMeasured(WriteFlash, {.rcx = Sector.size, .rsi = At(0), .rdi = 0xFF010000});
    CheckEqual(board::SharedDevices().me.messages.Entries().size(), 2);
  }

  EFI_STATUS CheckSmram() const {
    const auto* access = TRY(LocateProtocol<EFI_SMM_ACCESS2_PROTOCOL>());
    std::array<EFI_SMRAM_DESCRIPTOR, 8> map{};
    size_t size = sizeof map;
    TRY(access->GetCapabilities(access, &size, map.data()));
    const EFI_SMRAM_DESCRIPTOR& last = map[size / sizeof map[0] - 1];
    for (const auto& [name, address] :
         HostilePointers(buffer_, {last.CpuStart, last.PhysicalSize}, 16)) {
      CheckEqual(Ax(CallTool(ReadFlash, {.rcx = 16, .rsi = address, .rdi = Sector.base})), 0x942B);
      CheckEqual(Ax(CallTool(ReadFlash, {.rcx = 16, .rsi = At(0), .rdi = address})), 0x942B);
    }

    const auto info = TRY(ReadVariableAs<SecureFlashInfo>(SecureFlashInfoVariable));
    Put(0, SecureFlashQueryRecord{});
    CheckEqual(Ax(CallTool(SecureFlash, {.rcx = info.size, .rdi = At(0)})), 0x4800);
    TRY(qyx::WriteVariable(SecureFlashInfoVariable, 7,
                           BytesOf(SecureFlashInfo{.size = 4 * KiB, .address = last.CpuStart})));
    CheckEqual(Ax(CallTool(SecureFlash, {.rcx = 4 * KiB, .rsi = At(0x100)})), 0xC82B);
    return qyx::WriteVariable(SecureFlashInfoVariable, 7, BytesOf(info));
  }

  void CheckMeasured(ToolCommand command, SmiRegisters registers) const {
    registers.rdx = std::to_underlying(command);
    const SmiRegisters reply = CallTool(MeasureStackCommand, registers);
    Log("Command 0x%x takes %ld bytes of stack", command, reply.rdx);
    Check(ToolCallSucceeded(reply.rax));
    Check(reply.rdx <= StackBudget);
  }

  // The first chunk of a signed image, whose headers are followed by zeros.
  uint64_t PutSignedImage(size_t offset, size_t size) const {
    std::ranges::fill(Buffer().subspan(offset, size), 0);
    Put(offset, PeHeaders{}.WithCertificates(0x100));
    return At(offset);
  }

  // Every command that this build serves, with sound registers. The staged image is larger than
  // the staging area, so that its first piece is compressed.
  EFI_STATUS CheckStack() const {
    const SmiRegisters variable = PutVariable({.dataSize = 4, .checksum = 0xF0});
    CheckMeasured(ToolCommand::WriteVariable, variable);
    CheckMeasured(ToolCommand::ReadVariable, variable);
    CheckMeasured(ToolCommand::GetNextVariable, {.rcx = 0x40, .rsi = At(0)});

    Put(0x2000, VersionRecord{});
    Put(0x2100, ExtDataInputRecord{.type = ExtDataType{0x50}});
    Put(0x2200, uint32_t{4096});
    Put(0x2300, ComDataRecord{.function = ComDataFunction::BeginRead});
    const auto staging = TRY(ReadVariableAs<SecureFlashInfo>(SecureFlashInfoVariable));
    const SecureFlashChunk chunk{64 * KiB, PutSignedImage(0x10000, 64 * KiB)};
    Put(0x2400, SecureFlashChunkList{1});
    Put(0x2408, chunk);
    const std::pair<ToolCommand, SmiRegisters> calls[] = {
        {GetVersion, {.rdi = At(0x2000)}},
        {ReadFlash, {.rcx = Sector.size, .rsi = At(0x3000), .rdi = Sector.base}},
        {WriteEc, {.rsi = At(0x3000), .rdi = 16}},
        {GetEcPartInfo, {}},
        {BootBlockHook, {}},
        {QueryExtData, {.rcx = At(0x2100)}},
        {WriteExtData, {.rsi = At(0x3000), .rdi = 16}},
        {ReadExtData, {.rsi = At(0x3000), .rdi = At(0x2200)}},
        {SecureFlash, {.rcx = staging.size + 1, .rsi = At(0x2400)}},
        {CommonData, {.rcx = At(0x2300)}},
        {ReadCommonData, {.rsi = At(0x3000), .rdi = At(0x2200)}},
    };
    for (const auto& [command, registers] : calls)
      CheckMeasured(command, registers);

    Put(0, ExtendedInfoHeader{.sizeOrCount = 0x100});
    for (const ToolCommand command :
         {GetPlatformInfo, GetRomMaps, GetFlashPartInfo, GetWholeBiosRomMap})
      CheckMeasured(command, {.rsi = At(0), .rdi = At(0x1000)});
    return EFI_SUCCESS;
  }

  void CheckRestriction() const {
    CheckEqual(Ax(CallTool(SecureFlash, {.rcx = SecureFlashRestrictWrites})), 0x4800);
    CheckEqual(WriteSector(0x44), 0x9520);
    Check(SectorHolds(0x22));
  }

  AddressRange buffer_;
};

}  // namespace

EFI_STATUS RunChecks() {
  // The purify takes the boot number with it, and the defaults would bring a lost "Setup" back.
  constexpr uint8_t Mark = 0x5A;
  Bytes setup = MUST(qyx::ReadVariable(SetupVariable));
  if (board::SharedDevices().ec.updateCount == 0) {
    setup.back() = Mark;
    MUST(qyx::WriteVariable(SetupVariable, 7, setup));
    return Tool{}.Run();
  }
  CheckEqual(setup.back(), Mark);
  Check(!VariableExists(Unlisted));
  return EFI_SUCCESS;
}

}  // namespace qyx::test
