// Every command family with each of its allocations failing in turn. A failed call must say so,
// leave the flash and the variables as they were or as a successful call leaves them, and leave
// the interface able to do the same call again.
#include "include/setup_variable.h"
#include "tests/flashsmi/tool_fixture.h"

namespace qyx::test {
namespace {

constexpr VariableId Name{u"Name", TestVendor};
// Longer than the buffer in which names are first looked for.
constexpr VariableId LongName{u"A second name, longer than the buffer that comes first",
                              TestVendor};
constexpr uint64_t Sector = layout::RomMapType12.base;
// The stores, the marker, the key copy, the OEM data and the password areas, which a tool may
// change only on purpose; and the sector that the write command aims at.
constexpr AddressRange Stores{layout::VariableStore.base,
                              layout::PasswordArea2.End() - layout::VariableStore.base};
constexpr AddressRange Written{Sector, 0x1000};

struct Family {
  const char* name;
  std::function<uint16_t(ToolBed& tools)> call;
  // Changes the build settings before the drivers start.
  std::function<void(ToolBed& tools)> configure = [](ToolBed&) {};
};

uint16_t VariableCall(ToolBed& tools, Command command, uint32_t size) {
  tools.Put(0x120, Blob{4, 12});
  return tools.Call(
      command, {.rsi = tools.Put(0, Join(TestVendor, std::to_array(u"Name"))),
                .rdi = tools.Put(0x100, ToolVariableTable{.dataSize = size, .checksum = 0xF0})});
}

uint16_t CommonData(ToolBed& tools, ComDataFunction function) {
  return tools.Call(Command::CommonData,
                    {.rcx = tools.Put(0, ComDataRecord{.function = function})});
}

const Family Families[] = {
    {"version",
     [](ToolBed& tools) {
       return tools.Call(Command::GetVersion, {.rdi = tools.Put(0, VersionRecord{})});
     }},
    {"platform information",
     [](ToolBed& tools) {
       return tools.Call(
           Command::GetPlatformInfo,
           {.rsi = tools.Put(0x200, ExtendedInfoHeader{.sizeOrCount = 200}), .rdi = tools.At(0)});
     }},
    {"maps",
     [](ToolBed& tools) {
       (void)tools.Call(Command::GetRomMaps, {.rsi = tools.At(0), .rdi = tools.At(0x1000)});
       (void)tools.Call(Command::GetWholeBiosRomMap, {.rdi = tools.At(0x2000)});
       return tools.Call(Command::GetFlashPartInfo, {.rsi = tools.At(0x100), .rdi = tools.At(0)});
     }},
    {"flash read",
     [](ToolBed& tools) {
       return tools.Call(Command::ReadFlash,
                         {.rcx = 0x1001, .rsi = tools.At(0x2000), .rdi = layout::OemData.base});
     }},
    {"flash write", [](ToolBed& tools) { return tools.WriteFlash(Sector, 0x22); }},
    {"variable write",
     [](ToolBed& tools) { return VariableCall(tools, Command::WriteVariable, 2); }},
    {"variable read", [](ToolBed& tools) { return VariableCall(tools, Command::ReadVariable, 9); }},
    {"variable list",
     [](ToolBed& tools) {
       return tools.Call(Command::GetNextVariable, {.rcx = 512, .rsi = tools.Put(0, Blob(512))});
     }},
    {"finish", [](ToolBed& tools) { return tools.Finish(FinishMode::Normal, 2); }},
    {"key copy",
     [](ToolBed& tools) {
       (void)CommonData(tools, ComDataFunction::Save);
       (void)CommonData(tools, ComDataFunction::Merge);
       (void)CommonData(tools, ComDataFunction::Restore);
       return CommonData(tools, ComDataFunction::BeginRead);
     }},
    {"staging",
     [](ToolBed& tools) {
       tools.Put(0x100, PeImage(0x200));
       return tools.Call(Command::SecureFlash,
                         {.rcx = 0x200,
                          .rsi = tools.Put(0, Join(SecureFlashChunkList{1},
                                                   SecureFlashChunk{0x200, tools.At(0x100)}))});
     }},
    {"embedded controller",
     [](ToolBed& tools) {
       (void)tools.Call(Command::GetEcPartInfo, {.rsi = tools.Put(0, EcPartRecord{})});
       return tools.Call(Command::WriteEc, {.rcx = 1, .rsi = tools.At(0), .rdi = 16});
     }},
    {"authentication",
     [](ToolBed& tools) {
       (void)tools.Call(Command::AuthLock);
       (void)tools.Call(Command::Authenticate, {.rcx = 0x40});
       return tools.Call(Command::GetAuthStatus);
     },
     [](ToolBed& tools) { tools.settings.groups.authentication = true; }},
};

// What a tool can see of the machine after a call.
struct Outcome {
  uint16_t ax;
  Blob stores;
  Blob written;
  std::vector<StoredVariable> variables;
  size_t resets;
};

bool SameStorage(const Outcome& a, const Outcome& b) {
  return a.stores == b.stores && a.written == b.written && a.variables == b.variables &&
         a.resets == b.resets;
}

bool Holds(const std::vector<StoredVariable>& variables, const StoredVariable& variable) {
  return std::ranges::find(variables, variable) != variables.end();
}

// A run may stop between two variables, as the purge does, but never inside one: each variable is
// as it was or as a successful call leaves it, and what both keep is still there.
bool EachVariableWhole(const Outcome& after, const Outcome& before, const Outcome& good) {
  for (const StoredVariable& variable : after.variables) {
    if (!Holds(before.variables, variable) && !Holds(good.variables, variable))
      return false;
  }
  for (const StoredVariable& variable : before.variables) {
    if (Holds(good.variables, variable) && !Holds(after.variables, variable))
      return false;
  }
  return true;
}

bool FlashWhole(const Outcome& after, const Outcome& before, const Outcome& good) {
  return (after.stores == before.stores || after.stores == good.stores) &&
         (after.written == before.written || after.written == good.written);
}

class Machine {
 public:
  Machine(TestBed& bed, const Family& family) : bed_(bed), tools_(bed) {
    family.configure(tools_);
    bed.variables.Set(Name.name, Name.vendor, Blob{1, 2, 3});
    bed.variables.Set(LongName.name, LongName.vendor, uint8_t{1});
    // Keys in the store, and a key copy's region that has been written once.
    LoadFlash(layout::VariableStore.base,
              StoreImage(Join(FlashVariable({u"PK", EFI_GLOBAL_VARIABLE}, {1}),
                              FlashVariable({u"KEK", EFI_GLOBAL_VARIABLE}, {2}),
                              FlashVariable(Name, {3}))));
    LoadFlash(layout::FactoryKeyCopy.base, Blob(8, 0x77));
    const auto area = bed.memory.AllocateLow(0x1000);
    bed.variables.Set(u"SecureFlashInfo", SecureFlashVariableGuid,
                      SecureFlashInfo{.size = 0x1000, .address = AddressOf(area)});
    tools_.Load();
    bed.ExitBootServices();
  }

  Outcome Call(const Family& family) { return Now(family.call(tools_)); }

  Outcome Now(uint16_t ax = 0) {
    return {ax, FlashAt(Stores.base, Stores.size), FlashAt(Written.base, Written.size),
            bed_.variables.all, bed_.hardware.WritesToPort(0xCF9).size()};
  }

 private:
  TestBed& bed_;
  ToolBed tools_;
};

TEST(ToolCommandsWithoutMemory, FailVisiblyAndCorruptNothing) {
  size_t failedRuns = 0;
  for (const Family& family : Families) {
    SCOPED_TRACE(family.name);
    Outcome good;
    {
      TestBed bed;
      Machine machine{bed, family};
      good = machine.Call(family);
    }
    const size_t runs = SweepAllocationFailures([&](TestBed& bed, const auto& arm) {
      Machine machine{bed, family};
      const Outcome before = machine.Now();
      arm();
      const Outcome after = machine.Call(family);
      const bool metFailure = bed.memory.InjectedFailures() != 0;
      if (after.ax == good.ax) {
        EXPECT_TRUE(SameStorage(after, good)) << "a success that did not do its work";
      } else {
        EXPECT_TRUE(metFailure);
        EXPECT_NE(after.ax & 0xFF, 0) << std::hex << after.ax << " reports success";
        EXPECT_TRUE(FlashWhole(after, before, good))
            << "flash half written, " << std::hex << after.ax;
        EXPECT_TRUE(EachVariableWhole(after, before, good)) << "a variable half written";
        EXPECT_EQ(after.resets, before.resets) << "a reset after a failure";
        EXPECT_EQ(machine.Call(family).ax, good.ax) << "the call cannot be made again";
      }
    });
    failedRuns += runs;
  }
  // Most commands allocate nothing in the SMI; the purge and the key copy do.
  EXPECT_GT(failedRuns, 60U);
}

}  // namespace
}  // namespace qyx::test
