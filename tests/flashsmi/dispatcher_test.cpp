// The dispatcher, its protocol and the authentication over it.
#include "flashsmi/tool_interface/command_table.h"
#include "library/waypoint/waypoint.h"
#include "tests/flashsmi/tool_fixture.h"

namespace qyx::test {
namespace {

using Dispatcher = ToolTest;

constexpr Command Free{0x30};

// Leaves its priority in EDX, behind those of the handlers before it.
template <size_t Answer>
size_t EFIAPI Marker(LIST_ENTRY*, ToolHandlerEntry* entry) {
  const auto* tool = Bed().smmProtocols.Find<ToolSmiProtocol>();
  constexpr auto Edx = EFI_SMM_SAVE_STATE_REGISTER_RDX;
  EXPECT_OK(tool->WriteCpuRegister(Edx, tool->ReadCpuRegister(Edx) << 8 | entry->priority));
  return Answer;
}

TEST_F(Dispatcher, RunsAChainByPriorityUntilAHandlerEndsIt) {
  settings.groups.range02To04 = false;
  Load();
  bed.RunInSmi([&] {
    EXPECT_OK(tool->RegisterCommand(Free, Marker<ToolChainDone>, 0x20));
    EXPECT_OK(tool->RegisterCommand(Free, Marker<0x8021>, 0x10));
    EXPECT_OK(tool->RegisterCommand(Free, Marker<0>, 0x30));
    EXPECT_STATUS(tool->RegisterCommand(Free, Marker<1>, 0x30), EFI_ALREADY_STARTED);
    EXPECT_STATUS(tool->RegisterCommand(Command{2}, Marker<0>, 0), EFI_UNSUPPORTED);
  });
  EXPECT_EQ(Call(Free, {.rdx = 1}), 0x3000);
  EXPECT_EQ(reply.rdx, 0x013020u);

  bed.RunInSmi([&] {
    EXPECT_EQ(tool->ExecuteCommandRange(Free, 0, 0x1F), 0x8021u);
    EXPECT_OK(tool->UnregisterCommand(Free, 0x11, 0x20));
  });
  EXPECT_EQ(Call(Free), 0xB021);
  bed.RunInSmi([&] {
    EXPECT_OK(tool->UnregisterCommand(Free, 0, 0xFF));
    EXPECT_STATUS(tool->UnregisterCommand(Free, 0, 0xFF), EFI_NOT_FOUND);
  });
  EXPECT_EQ(Call(Free), 0xB0EF);
}

// Every handler of the priority list is in its chain at its place, so none was left out of its
// topic's table, and every vacant place is free for a platform's handler.
TEST_F(Dispatcher, FillsEveryListedPlaceAndLeavesTheVacantOnesFree) {
  settings.groups.authentication = true;
  Load();
  bed.RunInSmi([&] {
    for (const tool_interface::PriorityRow& row : tool_interface::ToolCommandPriorityList) {
      SCOPED_TRACE(row.name);
      EXPECT_STATUS(tool->RegisterCommand(row.command, Marker<0>, row.priority),
                    row.vacant ? EFI_SUCCESS : EFI_ALREADY_STARTED);
    }
  });
}

struct FirstTopic {
  EFI_STATUS Answer() { return EFI_SUCCESS; }
};
struct SecondTopic {
  EFI_STATUS Answer() { return EFI_SUCCESS; }
};

// A handler finds its object in its entry, so a row that names another topic's method would call
// it on the wrong object: such a table cannot be built, and a table of one topic cannot be
// registered with another.
template <typename Table, typename Topic>
concept RegistersWith = requires(tool_interface::CommandChains& chains, const Table& table,
                                 Topic& topic) { RegisterCommandTable(chains, table, topic); };

TEST_F(Dispatcher, RegistersATableOnlyForTheTopicOfItsHandlers) {
  using namespace tool_interface;
  static constexpr auto Table = HandlerTable<SecondTopic>(
      {{ToolCommand::GetPlatformTable, "S17Cs_GetPlatformTb", Handler<&SecondTopic::Answer>}});
  static_assert(!RegistersWith<decltype(Table), FirstTopic>);
  static_assert(RegistersWith<decltype(Table), SecondTopic>);
  static_assert(
      !std::is_convertible_v<decltype(Handler<&SecondTopic::Answer>), HeldHandler<FirstTopic>>);
  Load();
  bed.RunInSmi([&] {
    CommandChains chains{CommandGroups{}};
    SecondTopic second;
    EXPECT_OK(RegisterCommandTable(chains, Table, second));
    EXPECT_NE(chains.Find(ToolCommand::GetPlatformTable), nullptr);
  });
}

// Counts the calls into the save state, each of which costs more than most commands.
struct SaveStateCalls {
  static EFI_STATUS EFIAPI Read(const EFI_SMM_CPU_PROTOCOL* cpu, size_t width,
                                EFI_SMM_SAVE_STATE_REGISTER name, size_t index, void* buffer) {
    ++reads;
    return original.ReadSaveState(cpu, width, name, index, buffer);
  }
  static EFI_STATUS EFIAPI Write(const EFI_SMM_CPU_PROTOCOL* cpu, size_t width,
                                 EFI_SMM_SAVE_STATE_REGISTER name, size_t index,
                                 const void* buffer) {
    ++writes;
    return original.WriteSaveState(cpu, width, name, index, buffer);
  }

  static inline EFI_SMM_CPU_PROTOCOL original;
  static inline int reads = 0;
  static inline int writes = 0;
};

// Another driver's handler, which finds what the handlers before it have answered.
size_t EFIAPI CopyEcxToEsi(LIST_ENTRY*, ToolHandlerEntry*) {
  const auto* tool = Bed().smmProtocols.Find<ToolSmiProtocol>();
  const uint32_t ecx = tool->ReadCpuRegister(EFI_SMM_SAVE_STATE_REGISTER_RCX);
  EXPECT_OK(tool->WriteCpuRegister(EFI_SMM_SAVE_STATE_REGISTER_RSI, ecx));
  return 0;
}

TEST_F(Dispatcher, ReadsARegisterOnceAndWritesItBackOnceInACall) {
  Load();
  bed.RunInSmi([&] { EXPECT_OK(tool->RegisterCommand(Command::GetBuffers, CopyEcxToEsi, 0x10)); });
  auto* cpu = bed.smmProtocols.Find<EFI_SMM_CPU_PROTOCOL>();
  SaveStateCalls::original = *cpu;
  *cpu = {.ReadSaveState = SaveStateCalls::Read, .WriteSaveState = SaveStateCalls::Write};
  SaveStateCalls::reads = SaveStateCalls::writes = 0;

  EXPECT_EQ(Call(Command::GetBuffers, {.rsi = 1}), 0x8300);
  EXPECT_EQ(reply.rcx, At(0));
  EXPECT_EQ(reply.rsi, At(0));
  // EBX and EAX; then ESI at once, and ECX, EDX and EAX at the end.
  EXPECT_EQ(SaveStateCalls::reads, 2);
  EXPECT_EQ(SaveStateCalls::writes, 4);

  // Outside a call nothing is kept.
  bed.RunInSmi([&] {
    EXPECT_OK(tool->WriteCpuRegister(EFI_SMM_SAVE_STATE_REGISTER_RDX, 7));
    EXPECT_EQ(bed.smm.cpus[0][EFI_SMM_SAVE_STATE_REGISTER_RDX], 7u);
    EXPECT_EQ(tool->ReadCpuRegister(EFI_SMM_SAVE_STATE_REGISTER_RDX), 7u);
  });
  EXPECT_EQ(SaveStateCalls::reads, 3);
  *cpu = SaveStateCalls::original;
}

TEST(ToolStatus, DependsOnTheCommandsGroup) {
  const std::tuple<uint8_t, EFI_STATUS, uint16_t> cases[] = {
      {0x00, EFI_NOT_FOUND, 0x8010},         {0x10, EFI_NOT_FOUND, 0x8020},
      {0x83, EFI_NOT_FOUND, 0x80EF},         {0x05, EFI_UNSUPPORTED, 0x8014},
      {0x14, EFI_ACCESS_DENIED, 0x802A},     {0x15, EFI_ACCESS_DENIED, 0x8020},
      {0x15, EFI_WRITE_PROTECTED, 0x8029},   {0x16, EFI_WRITE_PROTECTED, 0x8020},
      {0x18, EFI_INVALID_PARAMETER, 0x8003}, {0x4C, EFI_OUT_OF_RESOURCES, 0x8007},
      {0x4F, EFI_DEVICE_ERROR, 0x8001},      {0x15, EFI_STATUS{0x25}, 0x8020}};
  for (const auto& [command, result, expected] : cases)
    EXPECT_EQ(tool_interface::MapToolStatus(Command{command}, result), ToolStatus{expected});
}

TEST_F(Dispatcher, AnswersOnlyTheProcessorWithTheSignatureAndOnlyWhileItServes) {
  settings.refuseAfterExitBootServices = true;
  settings.imageBuffer = {.enabled = true, .size = 0x2000};
  auto* flash = bed.smmProtocols.Find<FlashAccessProtocol>();
  bed.smmProtocols.Remove(FlashAccessProtocol::Guid);
  Load();
  EXPECT_EQ(Call(Command::GetBuffers), 0x8301);
  bed.RunInSmi([&] { bed.smmProtocols.Install(*flash); });

  const SmiRegisters third =
      bed.RaiseSmi(ToolSwSmi, {.rax = 0xABCD8300, .rbx = ToolSignature}, /*cpu=*/2);
  EXPECT_EQ(third.rax, 0xABCD8300);
  EXPECT_EQ(third.rcx, At(0));
  EXPECT_EQ(third.rdi, 0x2000u);
  EXPECT_EQ(bed.memory.TypeOf(PointerTo(third.rsi)), EfiReservedMemoryType);
  EXPECT_EQ(bed.RaiseSmi(ToolSwSmi, {.rax = 0x8300, .rbx = 1}).rax, 0x83EFu);
  bed.RunInSmi([&] {
    EXPECT_TRUE(tool->IsInImageBuffer(third.rsi + 1, 0x1FFF));
    EXPECT_FALSE(tool->IsInImageBuffer(third.rsi + 1, 0x2000));
    EXPECT_TRUE(tool->OverlapsSmram(0, UINT32_MAX));
    EXPECT_TRUE(tool->OverlapsSmram(UINT64_MAX, 2));
    EXPECT_FALSE(tool->OverlapsSmram(AddressOf(FakeMemory::Smram()), 0));

    // ECX carries its address, so the whole buffer must lie below 4 GB, where pool may not.
    uint64_t address = 0;
    uint64_t size = 0;
    EXPECT_OK(tool->GetCommandBuffer(&address, &size));
    EXPECT_EQ(address, third.rcx);
    EXPECT_EQ(size, 0x30000U);
    EXPECT_LE(address + size, uint64_t{1} << 32);
    EXPECT_EQ(bed.memory.TypeOf(PointerTo(address + size - 1)), EfiReservedMemoryType);
  });

  EXPECT_EQ(Call(Command::GetAuthStatus), 0x80EF);
  bed.ExitBootServices();
  EXPECT_EQ(Call(Command::GetBuffers), 0x8301);
}

TEST(ToolDrivers, SurviveEveryFailedAllocation) {
  EXPECT_GT(SweepAllocationFailures([](TestBed& bed, const std::function<void()>& arm) {
              ToolBed tools{bed};
              arm();
              const EFI_STATUS status = tools.LoadDrivers();
              EXPECT_THAT(status, testing::AnyOf(EFI_SUCCESS, EFI_OUT_OF_RESOURCES));
              EXPECT_EQ(bed.smm.HasSoftwareHandler(ToolSwSmi),
                        bed.smmProtocols.Has(ToolSmiProtocol::Guid));
            }),
            60u);
}

class Authentication : public ToolTest {
 protected:
  Authentication() { settings.groups.authentication = true; }

  uint16_t Prove(uint32_t type, std::string_view password = {}) {
    Call(Command::AuthUnlock);
    EXPECT_EQ(Call(Command::AuthLock), 0x8100);
    const uint32_t data = Put(0, Join(static_cast<uint32_t>(password.size()), password));
    return Call(Command::Authenticate, {.rcx = type, .rsi = password.empty() ? 0 : data});
  }

  uint64_t Mask() {
    EXPECT_EQ(Call(Command::GetAuthStatus), 0x8000);
    return reply.rcx;
  }
};

TEST_F(Authentication, GuardsEveryCommandWithATokenAndSomeWithALevel) {
  Load();
  EXPECT_EQ(Call(Command::GetBuffers), 0x8305);
  EXPECT_EQ(Call(Command::AuthLock), 0x8100);
  const uint32_t first = token;
  EXPECT_EQ(Call(Command::GetBuffers), 0x8300);
  EXPECT_NE(token, first);
  EXPECT_EQ(bed.RaiseSmi(ToolSwSmi, {.rax = 0x8300, .rbx = first}).rax, 0x83EFu);
  EXPECT_EQ(bed.RaiseSmi(ToolSwSmi, {.rax = 0x8000, .rbx = ToolSignature}).rax, 0x8001u);
  EXPECT_EQ(bed.RaiseSmi(ToolSwSmi, {.rax = 0x8100, .rbx = ToolSignature}).rax, 0x8103u);
  EXPECT_EQ(Call(Command::SkipMicrocodeCheck), 0x9B01);
  EXPECT_EQ(Call(Command::Authenticate, {.rcx = 0x40}), 0x8400);
  EXPECT_EQ(Call(Command::SkipMicrocodeCheck), 0x1B00);
  EXPECT_EQ(Mask(), 0x7Eu);
  EXPECT_EQ(reply.rsi, 0x40u);

  // A stray pointer costs the lock, and with it the level.
  EXPECT_EQ(Call(Command::GetVersion), 0x902B);
  token = ToolSignature;
  EXPECT_EQ(Call(Command::GetBuffers), 0x8305);
  EXPECT_EQ(Call(Command::AuthLock), 0x8100);
  EXPECT_EQ(Call(Command::SkipMicrocodeCheck), 0x9B01);

  bed.hardware.random = [](uint64_t&) { return false; };
  EXPECT_EQ(Call(Command::GetAuthStatus), 0x8003);
  Call(Command::AuthUnlock);
  EXPECT_EQ(Call(Command::AuthLock), 0x8103);
}

TEST_F(Authentication, OffersEachTypeOnlyWhileItsConditionHolds) {
  settings.auth = {.useTypeMask = true, .userPassword = true};
  Load(Stage::Dxe);
  EXPECT_EQ(Mask(), 0x4Eu);
  for (const uint32_t type : {0x02, 0x04, 0x08, 0x40})
    EXPECT_EQ(Prove(type), 0x8400) << type;
  for (const uint32_t type : {0x00, 0x06, 0x10, 0x20, 0x80}) {
    EXPECT_EQ(Prove(type), 0x8403) << type;
    EXPECT_EQ(token, ToolSignature);
  }
  bed.LockSmm();
  EXPECT_EQ(Mask(), 0x46u);
  bed.ReadyToBoot();
  bed.variables.Set(u"SecureBoot", EFI_GLOBAL_VARIABLE, uint8_t{1});
  StandIn<board::PasswordCheck>().supervisorPassword = "boss";
  StandIn<board::PasswordCheck>().userPassword = "user";
  EXPECT_EQ(Mask(), 0x32u);
  EXPECT_EQ(Prove(0x10), 0x8400);

  EXPECT_EQ(Prove(0x20), 0x842C);
  for (const auto& [password, ax] :
       {std::pair{"boss", 0x8400}, {"user", 0x8400}, {"bost", 0x842C}}) {
    EXPECT_EQ(Prove(0x20, password), ax);
    EXPECT_EQ(BytesIn(4, 4), Blob(4));
  }
}

TEST_F(Authentication, LetsWaypointsDecide) {
  settings.auth = {.useTypeMask = true, .triggerMaskWaypoint = true, .triggerCheckWaypoint = true};
  Load();
  bed.AsSmmImage([&] {
    WaypointHook mask, check;
    ASSERT_OK(mask.Register(AuthTypeMaskWaypoint, WaypointPriority::Low, [](WaypointData& data) {
      reinterpret_cast<AuthTypeMaskWaypointData&>(data).mask = 0x20;
      data.status = WaypointStatus::TakeData;
    }));
    ASSERT_OK(check.Register(AuthCheckWaypoint, WaypointPriority::Low, [](WaypointData& data) {
      auto& record = reinterpret_cast<AuthCheckWaypointData&>(data);
      record.passed = record.dataLength == 3;
      data.status = WaypointStatus::TakeData;
    }));
    EXPECT_EQ(Prove(0x20, "abc"), 0x8400);
    EXPECT_EQ(Prove(0x20, "ab"), 0x842C);
    EXPECT_EQ(Prove(0x02, "abc"), 0x8403);
  });
}

}  // namespace
}  // namespace qyx::test
