#include "update/capsule_delivery/capsule_delivery.h"

#include <gmock/gmock.h>

#include "include/ec_update.h"
#include "include/variables.h"
#include "library/firmware_info/update_progress.h"
#include "tests/support/board/board.h"
#include "tests/support/expect.h"
#include "tests/support/fake_file_system.h"
#include "tests/update/capsules.h"
#include "update/capsule_delivery/capsule_library.h"

namespace qyx::capsule_delivery {
namespace {

using namespace test;
using testing::ElementsAre;
using testing::IsEmpty;
using Names = std::vector<std::u16string>;

constexpr uint32_t Persist = CAPSULE_FLAGS_PERSIST_ACROSS_RESET;
constexpr char16_t First[] = u"CapsuleUpdateFile0000.bin";

Blob Node(uint8_t type, uint8_t subType, uint32_t payload) {
  return Join(EFI_DEVICE_PATH_PROTOCOL{type, subType, {8, 0}}, payload);
}
Blob Partition(uint32_t number) { return Node(MEDIA_DEVICE_PATH, MEDIA_HARDDRIVE_DP, number); }

// As an operating system writes it: the partition, and the file.
Blob OptionFor(uint32_t partition) {
  const Blob path =
      Join(Partition(partition), Node(MEDIA_DEVICE_PATH, MEDIA_FILEPATH_DP, 'x'), EndNode);
  return Join(EFI_LOAD_OPTION{LOAD_OPTION_ACTIVE, static_cast<uint16_t>(path.size())}, u"OS", path);
}

struct Disk : FakeFileSystem {
  explicit Disk(uint32_t partition)
      : path(Join(test::Blob{1, 1, 6, 0, 0, 2}, Partition(partition), EndNode)) {
    Bed().protocols.Install(EFI_DEVICE_PATH_PROTOCOL::Guid, path.data(), handle);
    AddDirectory(u"\\EFI");
  }

  Node& Drop(std::u16string_view name, Blob content) {
    return AddFile(u"\\EFI\\UpdateCapsule\\" + std::u16string{name}, std::move(content));
  }

  Names Left() {
    Names names;
    if (const Node* directory = Find(CapsuleDirectory)) {
      for (const Node* file : directory->children)
        names.push_back(file->name);
    }
    return names;
  }

  Blob path;
};

struct FakeEcUpdate : EcUpdateProtocol {
  FakeEcUpdate() : EcUpdateProtocol{Thunk<&FakeEcUpdate::Count>} { Bed().protocols.Install(*this); }
  EFI_STATUS Count() { return ++calls, EFI_SUCCESS; }
  int calls = 0;
};

struct Machine {
  Machine() {
    StartBoardServices(Bed());
    fmp.Install();
    Set(OsIndicationsVariable, uint64_t{0x5});
  }

  static void Set(const VariableId& id, const auto& value) {
    Bed().variables.Set(id.name, id.vendor, value);
  }
  static void SetGlobal(const char16_t* name, const auto& value) {
    Set({name, EFI_GLOBAL_VARIABLE}, value);
  }
  static uint64_t OsIndications() { return Must(ReadVariableAs<uint64_t>(OsIndicationsVariable)); }

  static EFI_STATUS Load(const Settings& settings = {}) {
    return Bed().LoadDxe([&] { return StartOnce<CapsuleDelivery>(settings); });
  }
  // Whether the machine was reset.
  static bool Reach(const EFI_GUID& waypoint) {
    const size_t resets = Bed().runtime.resets.size();
    WaypointData data;
    EXPECT_OK(WaypointTrigger(waypoint, data));
    return Bed().runtime.resets.size() != resets;
  }
  static bool Boot(const Settings& settings = {}) {
    EXPECT_OK(Load(settings));
    return Reach(BeforeBootWaypoint);
  }
  static EFI_STATUS Handle(const Blob& capsule) {
    return ImageState<CapsuleLibrary>().HandleCapsuleOrPayload(capsule);
  }

  static Blob ForDevice(std::string_view text, uint32_t flags = 0) {
    return MakeCapsule(DeviceGuid, Text(text), flags);
  }

  Disk disk{1};
  Disk secondDisk{2};
  FakeFmp fmp{WINDOWS_UX_CAPSULE_GUID, SystemFirmwareCapsuleGuid, DeviceGuid};
  FakeEcUpdate ec;
};

class CapsuleDeliveryTest : public BedTest, public Machine {};

TEST_F(CapsuleDeliveryTest, AppliesFilesInNameOrderThenCleansUpAndResets) {
  const Blob picture = MakeCapsule(WINDOWS_UX_CAPSULE_GUID, Text("ux"));
  disk.Drop(u"b.cap", MakeCapsule(UnclaimedGuid, ForDevice("b", Persist), Persist));
  disk.Drop(u"A.cap", ForDevice("A", Persist));
  disk.Drop(u"renamed", ForDevice("a")).name = u"a.cap";
  disk.Drop(First, ForDevice("0000", Persist | CAPSULE_FLAGS_INITIATE_RESET));
  disk.Drop(u"0.cap", picture);
  disk.Drop(u"1.cap", picture);
  disk.Drop(u"empty", {});
  disk.Drop(u"folder\\inner.cap", ForDevice("inner"));
  Set(UpdateProgressVariable, 4u);
  bed.variables.Find(UpdateProgressVariable.name, UpdateProgressVariable.vendor)->attributes = 3;
  bed.devices.ec.ram[0xA1] = 0x11;
  fmp.onApply = [&](auto) {
    EXPECT_EQ(Must(ReadVariableAs<uint64_t>(WufuFlashEcFlagVariable)), 0u);
    EXPECT_THAT(disk.Left(), testing::IsSupersetOf(Names{u"0.cap", u"1.cap"}));
    return EFI_DEVICE_ERROR;
  };

  ASSERT_TRUE(Boot());
  EXPECT_THAT(fmp.applied, ElementsAre(picture, picture, ForDevice("A"), ForDevice("0000"),
                                       ForDevice("a"), ForDevice("b")));
  EXPECT_EQ(disk.Left(), (Names{u"empty", u"folder"}));
  EXPECT_EQ(disk.OpenFiles(), 0u);
  EXPECT_EQ(OsIndications(), 0x1u);
  EXPECT_EQ(bed.devices.ec.ram[0xA1], 0x91);
  EXPECT_FALSE(VariableExists(WufuFlashEcFlagVariable));
  EXPECT_FALSE(VariableExists(UpdateProgressVariable));
  EXPECT_EQ(bed.runtime.resets.at(0).type, EfiResetCold);

  disk.Drop(First, ForDevice("late"));
  EXPECT_FALSE(Reach(BeforeBootWaypoint));
}

TEST_F(CapsuleDeliveryTest, NeedsTheRequest) {
  disk.Drop(First, ForDevice("x"));
  Set(OsIndicationsVariable, uint64_t{0x1});
  EXPECT_FALSE(Boot());
  EXPECT_THAT(fmp.applied, IsEmpty());
}

// An operating system names its files as it likes; the one below is an updater's.
TEST_F(CapsuleDeliveryTest, AnyFileThatIsNotEmptyMakesTheCapsuleVolume) {
  constexpr char16_t Theirs[] = u"fwupd-832af090-2ef9-7c47-8f6d-b405c8c7f156.cap";
  disk.Drop(First, {});
  disk.Drop(u"folder\\inner.cap", ForDevice("inner"));
  secondDisk.Drop(Theirs, ForDevice("theirs"));
  EXPECT_TRUE(Boot());
  EXPECT_THAT(fmp.applied, ElementsAre(ForDevice("theirs")));
  EXPECT_THAT(secondDisk.Left(), IsEmpty());
  EXPECT_EQ(disk.Left(), (Names{First, u"folder"}));
  EXPECT_EQ(OsIndications(), 0x1u);
}

TEST_F(CapsuleDeliveryTest, KeepsTheRequestWhenNoVolumeHoldsACapsuleFile) {
  disk.Drop(First, {});
  secondDisk.Drop(u"folder\\inner.cap", ForDevice("inner"));
  EXPECT_FALSE(Boot());
  EXPECT_EQ(OsIndications(), 0x5u);
  EXPECT_THAT(fmp.applied, IsEmpty());
}

TEST_F(CapsuleDeliveryTest, ADirectoryThatReportsNoSizeHoldsNoCapsules) {
  disk.Drop(First, ForDevice("x"));
  disk.Find(CapsuleDirectory)->directorySize = 0;
  EXPECT_FALSE(Boot());
  EXPECT_EQ(OsIndications(), 0x5u);
  EXPECT_THAT(fmp.applied, IsEmpty());
  EXPECT_EQ(disk.Left(), Names{First});
}

TEST(CapsuleDeliveryBuilds, DifferInWhenTheEmbeddedControllerUpdates) {
  const struct {
    Settings settings;
    EFI_GUID first, last;
    int calls;
  } cases[] = {
      {{}, DeviceGuid, SystemFirmwareCapsuleGuid, 1},
      {{}, SystemFirmwareCapsuleGuid, DeviceGuid, 0},
      {{.ecUpdateOnlyAfterSystemFirmware = false}, DeviceGuid, DeviceGuid, 1},
      {{.ecUpdateAfterCapsules = false}, DeviceGuid, SystemFirmwareCapsuleGuid, 0},
  };
  for (const auto& [settings, first, last, calls] : cases) {
    TestBed bed;
    Machine machine;
    machine.disk.Drop(First, MakeCapsule(first, {}));
    machine.disk.Drop(u"z", MakeCapsule(last, {}));
    EXPECT_TRUE(machine.Boot(settings));
    EXPECT_EQ(machine.ec.calls, calls);
  }
}

TEST_F(CapsuleDeliveryTest, DeletesLyingCapsulesAndStopsAtAPathThatIsTooLong) {
  const Blob good = ForDevice("0123456789abcdef0123456789abcdef");
  // Longer than FAT allows, but another file system may hold it.
  const std::u16string longName(256, u'm');
  disk.Drop(First, Blob(good.begin(), good.begin() + 27));
  disk.Drop(u"cut", Blob(good.begin(), good.end() - 1));
  disk.Drop(u"header1", Patched(good, 16, 27u));
  disk.Drop(u"header2", Patched(good, 16, 0xFFFFFFF0u));
  disk.Drop(u"inner1", MakeCapsule(UnclaimedGuid, Patched(good, 24, 61u)));
  disk.Drop(u"inner2", MakeCapsule(DeviceGuid, BlobOf(DeviceGuid)));
  disk.Drop(std::u16string(255, u'l'), Join(good, Text("padding")));
  disk.Drop(longName, good);
  disk.Drop(u"z", good);

  EXPECT_TRUE(Boot());
  EXPECT_THAT(fmp.applied, ElementsAre(good));
  EXPECT_EQ(disk.Left(), (Names{longName, u"z"}));
  EXPECT_EQ(OsIndications(), 0x1u);
}

TEST_F(CapsuleDeliveryTest, LeavesAFileThatCannotBeReadAndGoesOn) {
  disk.Drop(First, ForDevice("1"));
  disk.Drop(u"unreadable", ForDevice("2"));
  disk.Drop(u"z", ForDevice("3"));
  fmp.onApply = [&](auto) { return bed.FailService("File.Read", EFI_DEVICE_ERROR), EFI_SUCCESS; };
  EXPECT_TRUE(Boot());
  EXPECT_THAT(fmp.applied, ElementsAre(ForDevice("1"), ForDevice("3")));
  EXPECT_EQ(disk.Left(), Names{u"unreadable"});
}

TEST_F(CapsuleDeliveryTest, InProgressState4ResetsOnlyAfterACapsule) {
  ASSERT_OK(UpdateProgressLibConstructor(UpdateProgressMode::Extended));
  Set(UpdateProgressVariable, 4u);
  disk.Drop(First + std::u16string(255, u'x'), ForDevice("cannot be opened"));
  EXPECT_FALSE(Boot({.capsuleAltFlow = true}));

  disk.Drop(u"A", ForDevice("A"));
  EXPECT_TRUE(Reach(AltCapsuleWaypoint));
  EXPECT_TRUE(VariableExists(UpdateProgressVariable));
}

TEST_F(CapsuleDeliveryTest, PrefersTheVolumeThatIsBeingBooted) {
  disk.Drop(First, ForDevice("1"));
  secondDisk.Drop(First, ForDevice("2"));
  SetGlobal(u"BootOrder", uint16_t{1});
  SetGlobal(u"Boot0001", OptionFor(1));
  SetGlobal(u"BootCurrent", uint16_t{0xAB});
  SetGlobal(u"Boot00AB", OptionFor(2));
  EXPECT_TRUE(Boot());
  EXPECT_THAT(fmp.applied, ElementsAre(ForDevice("2")));
}

TEST_F(CapsuleDeliveryTest, StoresPersistentCapsulesOnTheFirstBootVolume) {
  const Blob option = OptionFor(1);
  SetGlobal(u"BootNext", uint16_t{9});
  SetGlobal(u"BootOrder", std::vector<uint16_t>{3, 4, 5, 2, 1});
  SetGlobal(u"Boot0009", OptionFor(7));
  SetGlobal(u"Boot0004", Blob(option.begin(), option.end() - 1));
  SetGlobal(u"Boot0005", Patched(option, 14, uint16_t{0}));
  SetGlobal(u"Boot0002", OptionFor(2));
  SetGlobal(u"Boot0001", option);
  bed.variables.Remove(OsIndicationsVariable.name, EFI_GLOBAL_VARIABLE);
  secondDisk.Drop(First, Blob(500, 0xEE));
  FakeFmp updatable{UnclaimedGuid};
  updatable.descriptors[0].AttributesSetting = IMAGE_ATTRIBUTE_IMAGE_UPDATABLE;
  updatable.Install();
  ASSERT_OK(Load({.capsuleAltFlow = true}));

  const Blob system = MakeCapsule(SystemFirmwareCapsuleGuid, Text("system"), Persist);
  EXPECT_OK(Handle(system));
  EXPECT_OK(Handle(MakeCapsule(UnclaimedGuid, {}, Persist)));
  EXPECT_EQ(secondDisk.Left(), (Names{First, u"CapsuleUpdateFile1001.bin"}));
  EXPECT_EQ(secondDisk.Find(CapsuleDirectory)->children[0]->data, system);
  EXPECT_EQ(OsIndications(), 0x4u);
  EXPECT_EQ(Must(GetUpdateProgress()), 0u);

  fmp.verdict = IMAGE_UPDATABLE_INVALID_OLD;
  EXPECT_STATUS(Handle(system), EFI_UNSUPPORTED);
  fmp.verdict = IMAGE_UPDATABLE_VALID;
  bed.FailService("File.Write", EFI_VOLUME_FULL);
  EXPECT_STATUS(Handle(system), EFI_UNSUPPORTED);
  EXPECT_THAT(fmp.checkedSizes, ElementsAre(34, 34, 34, 0xFFFFFFFF));
  EXPECT_EQ(secondDisk.Left().size(), 2u);
  EXPECT_THAT(fmp.applied, IsEmpty());
  EXPECT_EQ(secondDisk.OpenFiles(), 0u);
}

TEST_F(CapsuleDeliveryTest, RefusesPersistentCapsulesWhenTheBuildLacksThem) {
  ASSERT_OK(Load({.capsuleSupportMask = 0x7B}));
  EXPECT_STATUS(Handle(ForDevice("x", Persist)), EFI_UNSUPPORTED);
  EXPECT_THAT(fmp.checkedSizes, IsEmpty());
}

TEST_F(CapsuleDeliveryTest, CacheFollowsInstancesThatComeAndGo) {
  ASSERT_OK(Load());
  const auto& cache = *bed.protocols.Find<FmpCacheProtocol>();
  FakeFmp tooShort{UnclaimedGuid};
  tooShort.stride = 112;
  tooShort.Install();
  ASSERT_EQ(cache.count, 2u);
  EXPECT_EQ(cache.entries[0].descriptorCount, 3u);
  EXPECT_EQ(cache.entries[1].descriptors, nullptr);
  EXPECT_EQ(cache.entries[2].fmp, nullptr);
  EXPECT_STATUS(Handle(MakeCapsule(UnclaimedGuid, {})), EFI_UNSUPPORTED);

  const size_t held = bed.memory.LiveAllocations();
  bed.protocols.Remove(EFI_FIRMWARE_MANAGEMENT_PROTOCOL::Guid);
  EXPECT_STATUS(Handle(ForDevice("x")), EFI_UNSUPPORTED);
  EXPECT_EQ(bed.memory.LiveAllocations(), held - 1);
}

TEST_F(CapsuleDeliveryTest, InARuntimeDriverTakesNothingAfterTheAddressChange) {
  bed.protocols.Find<EFI_LOADED_IMAGE_PROTOCOL>(ImageHandle())->ImageCodeType =
      EfiRuntimeServicesCode;
  ASSERT_OK(Load());
  EXPECT_OK(Handle(ForDevice("x")));
  bed.ExitBootServices();
  bed.events.SignalGroup(EFI_EVENT_GROUP_VIRTUAL_ADDRESS_CHANGE);
  EXPECT_STATUS(Handle(ForDevice("x")), EFI_UNSUPPORTED);
}

TEST_F(CapsuleDeliveryTest, OffersProgressToOtherDriversExceptForAnExecutableAfterAPicture) {
  ASSERT_OK(Load({.capsuleProgressWaypointEnable = true}));
  std::vector<std::pair<EFI_GUID, size_t>> reports;
  WaypointHook hook;
  ASSERT_OK(
      hook.Register(CapsuleProgressWaypoint, WaypointPriority::Medium, [&](WaypointData& data) {
        const auto& progress = reinterpret_cast<CapsuleProgressWaypointData&>(data);
        reports.emplace_back(progress.imageType, progress.completion);
        data.status = WaypointStatus::SkipDefault;
      }));
  fmp.onApply = [&](auto progress) { return progress(fmp.applied.size()); };

  EXPECT_OK(Handle(ForDevice("MZ")));
  EXPECT_OK(Handle(MakeCapsule(WINDOWS_UX_CAPSULE_GUID, {})));
  EXPECT_STATUS(Handle(ForDevice("MZ")), EFI_UNSUPPORTED);
  EXPECT_OK(Handle(ForDevice("M")));
  EXPECT_EQ(reports,
            (decltype(reports){{DeviceGuid, 1}, {WINDOWS_UX_CAPSULE_GUID, 2}, {DeviceGuid, 4}}));
  EXPECT_FALSE(bed.protocols.Has(CapsuleProgressProtocol::Guid));
}

TEST(CapsuleDeliveryMemory, NeverLeavesAFileOpenOrAppliesOneTwice) {
  SweepAllocationFailures([](TestBed& bed, const auto& arm) {
    Machine machine;
    machine.disk.Drop(First, machine.ForDevice("1"));
    machine.disk.Drop(u"ux", MakeCapsule(WINDOWS_UX_CAPSULE_GUID, {}));
    arm();
    if (Failed(machine.Load()))
      return;
    WaypointData data;
    (void)WaypointTrigger(BeforeBootWaypoint, data);
    EXPECT_EQ(machine.disk.OpenFiles(), 0u);
    EXPECT_LE(machine.fmp.applied.size() + machine.disk.Left().size(), 2u);
    EXPECT_EQ(machine.OsIndications(), bed.runtime.resets.empty() ? 0x5u : 0x1u);
  });
}

TEST(CapsuleDeliveryMemory, StoresAPersistentCapsuleWholeOrNotAtAll) {
  const Blob system = MakeCapsule(SystemFirmwareCapsuleGuid, Text("system"), Persist);
  EXPECT_GT(SweepAllocationFailures([&](TestBed& bed, const auto& arm) {
              Machine machine;
              Machine::SetGlobal(u"BootOrder", std::vector<uint16_t>{1});
              Machine::SetGlobal(u"Boot0001", OptionFor(2));
              bed.variables.Remove(OsIndicationsVariable.name, EFI_GLOBAL_VARIABLE);
              ASSERT_OK(Machine::Load({.capsuleAltFlow = true}));
              arm();
              const EFI_STATUS status = Machine::Handle(system);
              EXPECT_EQ(machine.secondDisk.OpenFiles(), 0u);
              size_t stored = 0;
              if (const auto* folder = machine.secondDisk.Find(CapsuleDirectory)) {
                for (const auto* file : folder->children) {
                  EXPECT_EQ(file->data, system);
                  ++stored;
                }
              }
              const auto indications = ReadVariableAs<uint64_t>(OsIndicationsVariable);
              const bool requested = indications && (*indications & 0x4) != 0;
              EXPECT_TRUE(!requested || stored == 1) << "a request without its file";
              if (Succeeded(status))
                EXPECT_TRUE(requested && stored == 1);
            }),
            2u);
}

}  // namespace
}  // namespace qyx::capsule_delivery
