#include "update/retimer_fmp/retimer_fmp.h"

#include <gmock/gmock.h>

#include "library/capsule/firmware_resources.h"
#include "platform/uefi/security.h"
#include "tests/support/expect.h"
#include "tests/update/retimer_machine.h"

namespace qyx::retimer {
namespace {

using namespace test;
using namespace std::chrono_literals;
using testing::ElementsAre;

struct Observer {
  std::vector<size_t> reports;
  std::function<void(size_t)> onReport;
};

// A progress function has no context, so it finds its observer in the image's state.
EFI_STATUS EFIAPI Report(size_t percent) {
  Observer& observer = *ImageState<Observer*>();
  observer.reports.push_back(percent);
  if (observer.onReport)
    observer.onReport(percent);
  return EFI_UNSUPPORTED;
}

struct Machine : RetimerMachine, Observer {
  explicit Machine(const Settings& settings = {}) {
    EXPECT_OK(StartOnce<Observer*>(this));
    EXPECT_OK(Bed().LoadDxe([&] { return StartOnce<RetimerFmp>(settings); }));
    WaypointData data;
    EXPECT_OK(WaypointTrigger(BeforeBootWaypoint, data));
    fmp = Bed().protocols.Find<EFI_FIRMWARE_MANAGEMENT_PROTOCOL>(ImageHandle());
    Bed().images.onLoad = [this](FakeImages::Record&) {
      EXPECT_TRUE(VariableExists(SecureFlashSetupModeVariable));
      EXPECT_EQ(Bed().variables.Data(u"SecureFlashCertData", SecureFlashVariableGuid),
                Text("our certificate"));
      return verdict;
    };
  }

  EFI_STATUS Apply(const Blob& capsule) {
    return fmp->SetImage(fmp, 1, capsule.data(), capsule.size(), nullptr, Report, nullptr);
  }
  uint32_t Check(const void* image, size_t size) {
    uint32_t updatable = 0;
    EXPECT_OK(fmp->CheckImage(fmp, 1, image, size, &updatable));
    return updatable;
  }
  uint32_t Check(const Blob& capsule) { return Check(capsule.data(), capsule.size()); }
  EFI_FIRMWARE_IMAGE_DESCRIPTOR Descriptor() {
    return Must(Must(ReadImageInfo(*fmp)).Descriptors().At(0));
  }

  static std::optional<uint32_t> LastStatus() {
    return Bed().variables.Get<uint32_t>(EsrtLastAttemptStatusName, RetimerImageTypeGuid);
  }
  static EFI_CAPSULE_RESULT_VARIABLE_HEADER Result(const char16_t* name = u"Capsule0000") {
    return Must(
        ReadVariableAs<EFI_CAPSULE_RESULT_VARIABLE_HEADER>({name, EFI_CAPSULE_REPORT_GUID}));
  }

  void ExpectAllRestored() const {
    EXPECT_EQ(RuntimeServices().ResetSystem, resetSystem);
    EXPECT_TRUE(FakeTables::HasValidCrc(RuntimeServices().Hdr));
    EXPECT_FALSE(retimer.IsPowered() || router.IsPowerForced() || router.IsAnyRingEnabled());
    EXPECT_FALSE(VariableExists(DevFwCapsuleUpdateVariable));
    EXPECT_FALSE(VariableExists(SecureFlashSetupModeVariable));
    EXPECT_FALSE(VariableExists(SecureFlashCertDataVariable));
    for (const FakeImages::Record& image : Bed().images.loads)
      EXPECT_TRUE(!image.started && (image.unloaded || image.handle == nullptr));
  }
  bool Runs(const Blob& firmware) const { return Equal(retimer.active.Content(), firmware); }

  EFI_FIRMWARE_MANAGEMENT_PROTOCOL* fmp;
  EFI_STATUS verdict = EFI_SUCCESS;
  const decltype(EFI_RUNTIME_SERVICES::ResetSystem) resetSystem = RuntimeServices().ResetSystem;
  const Blob oldFirmware = BlobOf(retimer.active.Content());
  const Blob firmware = Firmware(160);
  const Blob capsule = RetimerCapsule(firmware);
};

class RetimerFmpTest : public BedTest, public Machine {};

TEST_F(RetimerFmpTest, DescribesItsImage) {
  bed.variables.Set(EsrtLastAttemptVersionName, RetimerImageTypeGuid, 301u);
  bed.variables.Set(EsrtLastAttemptStatusName, RetimerImageTypeGuid, 6u);
  const auto descriptor = Descriptor();
  EXPECT_EQ(descriptor.ImageTypeId, RetimerImageTypeGuid);
  EXPECT_EQ(descriptor.Version, 207u);
  EXPECT_EQ(Must(ReadVariableAs<uint32_t>(TbtRetimer1VersionVariable)), 207u);
  EXPECT_EQ(descriptor.AttributesSetting, 0x0Bu);
  EXPECT_EQ(descriptor.LowestSupportedImageVersion, 200u);
  EXPECT_EQ(descriptor.LastAttemptVersion, 301u);
  EXPECT_EQ(descriptor.LastAttemptStatus, 6u);
  EXPECT_EQ(router.frames, 0u);

  size_t size = 119;
  const auto ask = [&] { return fmp->GetImageInfo(fmp, &size, {}, {}, {}, {}, {}, {}); };
  EXPECT_STATUS(ask(), EFI_BUFFER_TOO_SMALL);
  EXPECT_EQ(size, 120u);
  EXPECT_STATUS(ask(), EFI_INVALID_PARAMETER);
}

TEST(RetimerVersion, CanComeFromTheHardware) {
  for (const bool works : {true, false}) {
    TestBed bed;
    Machine machine{{.retimerVersionFromHardware = true}};
    machine.retimer.active.bytes[8] = 0x01;
    machine.retimer.active.bytes[10] = 0x23;
    machine.retimer.fault.opcode = works ? 0 : "AFRR"_signature;
    EXPECT_EQ(machine.Descriptor().Version, works ? 123u : 0u);
    EXPECT_EQ(VariableExists(TbtRetimer1VersionVariable), works);
    machine.ExpectAllRestored();
  }
}

TEST_F(RetimerFmpTest, WritesTheNvmWhileNobodyCanReset) {
  const Blob large = Firmware(4096);
  onReport = [&](size_t percent) {
    const bool updating = percent != 0 && percent != 100;
    EXPECT_EQ(VariableExists(DevFwCapsuleUpdateVariable) || percent == 90, updating);
    EXPECT_TRUE(FakeTables::HasValidCrc(RuntimeServices().Hdr));
    RuntimeServices().ResetSystem(EfiResetWarm, EFI_SUCCESS, 0, nullptr);
    // The variable can vanish, and ResetSystem must come back all the same.
    if (percent == 72)
      EXPECT_OK(DeleteVariable(DevFwCapsuleUpdateVariable));
  };
  ASSERT_OK(Apply(RetimerCapsule(large, 300)));

  EXPECT_TRUE(Runs(large));
  EXPECT_THAT(reports, ElementsAre(0, 10, 20, 20, 37, 55, 72, 90, 100));
  EXPECT_EQ(bed.runtime.resets.size(), 2u);
  EXPECT_EQ(router.violations + retimer.violations, 0u);
  EXPECT_FALSE(router.adapter.IsOffline());
  EXPECT_EQ(router.updatePad, 1);
  EXPECT_THAT(bed.devices.ec.mainCommands.Entries(),
              testing::AllOf(testing::SizeIs(2),
                             testing::Each(testing::Field(&board::ControllerCommand::code, 0x1D))));
  ExpectAllRestored();

  EXPECT_EQ(Must(ReadVariableAs<uint32_t>(TbtRetimer1VersionVariable)), 312u);
  EXPECT_EQ(bed.variables.Get<uint32_t>(EsrtLastAttemptVersionName, RetimerImageTypeGuid), 312u);
  EXPECT_EQ(LastStatus(), 0u);
  EXPECT_EQ(Result().VariableTotalSize, 48u);
  EXPECT_EQ(Result().CapsuleProcessed.Year, 2024);
  EXPECT_OK(Result().CapsuleStatus);
}

TEST_F(RetimerFmpTest, TakesOneBlockWriteForEach64BytesAndNoNeedlessWait) {
  static size_t stalled;
  stalled = 0;
  bed.tables.boot.Stall = [](size_t microseconds)
                              EFIAPI { return stalled += microseconds, EFI_SUCCESS; };
  const Blob largest = Firmware(512 * KiB);
  const Blob largestCapsule = RetimerCapsule(largest);
  ASSERT_OK(Apply(largestCapsule));
  EXPECT_TRUE(Runs(largest));
  EXPECT_EQ(retimer.blockWrites, 8192u);

  // Three pauses for the board, the retimer's restart, three times four enumerations, and 100 us
  // before each look at the sideband channel: three for each block, and 57 for all else.
  constexpr size_t Fixed = 3 * 100'000 + 5'000'000 + 12 * 10'000;
  EXPECT_EQ(stalled, Fixed + (3 * 8192 + 57) * 100);
}

TEST(RetimerRefusals, AreRecordedAndWriteNothing) {
  const Blob nvm = NvmBlock(NvmImage(Firmware(64)));
  const Blob parameters = ParameterBlock(312);
  const Blob good = RetimerCapsule(Firmware(64));
  const Blob padding(200);
  const auto plant = [](const char16_t* name) {
    Bed().variables.Set(name, SecureFlashVariableGuid, Text("their certificate"));
    Bed().variables.FailWrites(name, EFI_WRITE_PROTECTED);
  };
  const struct {
    const char* what;
    Blob capsule;
    uint32_t answer, attempt;
    EFI_STATUS status;
    std::function<void(Machine&)> prepare = [](Machine&) {};
  } cases[] = {
      {"old", RetimerCapsule(Firmware(64), 199), 8, 3, EFI_UNSUPPORTED},
      {"no parameters", Executable{.section = nvm}.AsCapsule(), 8, 3, EFI_UNSUPPORTED},
      {"bad signature", good, 2, 5, EFI_SECURITY_VIOLATION,
       [](Machine& m) { m.verdict = EFI_SECURITY_VIOLATION; }},
      {"no image", good, 2, 4, EFI_LOAD_ERROR, [](Machine& m) { m.verdict = EFI_LOAD_ERROR; }},
      {"NVM in a gap", Executable{.gap = nvm, .section = Join(padding, parameters)}.AsCapsule(), 2,
       5, EFI_SECURITY_VIOLATION},
      {"version among the certificates",
       Executable{.section = nvm, .certificates = parameters}.AsCapsule(), 2, 5,
       EFI_SECURITY_VIOLATION},
      {"NVM runs into the certificates",
       Executable{.section = Join(Patched(nvm, 20, 72u + 27), parameters)}.AsCapsule(), 2, 5,
       EFI_SECURITY_VIOLATION},
      {"data starts at the end",
       Executable{.section = Join(Patched(nvm, 24, 72u), parameters)}.AsCapsule(), 4, 4,
       EFI_INVALID_PARAMETER},
      {"no AC", good, 2, 6, EFI_ABORTED, [](Machine& m) { m.ToolSmi().power.acPresent = 0; }},
      {"low battery", good, 2, 7, EFI_ABORTED, [](Machine& m) { m.ToolSmi().power = {0, 24, 25}; }},
      {"no answer", good, 2, 6, EFI_ABORTED, [](Machine& m) { m.ToolSmi().answers = false; }},
      {"planted certificate", good, 2, 1, EFI_WRITE_PROTECTED,
       [&](Machine&) { plant(u"SecureFlashCertData"); }},
      {"planted mode", good, 2, 1, EFI_WRITE_PROTECTED,
       [&](Machine&) { plant(u"SecureFlashSetupMode"); }},
      {"no certificate", good, 2, 1, EFI_NOT_FOUND,
       [](Machine&) { Bed().protocols.Remove(EFI_FIRMWARE_VOLUME2_PROTOCOL::Guid); }},
  };
  for (const auto& [what, capsule, answer, attempt, status, prepare] : cases) {
    SCOPED_TRACE(what);
    TestBed bed;
    Machine machine;
    prepare(machine);
    EXPECT_EQ(machine.Check(capsule), answer);
    EXPECT_STATUS(machine.Apply(capsule), EFI_UNSUPPORTED);
    EXPECT_EQ(machine.LastStatus(), attempt);
    EXPECT_STATUS(machine.Result().CapsuleStatus, status);
    EXPECT_EQ(machine.router.frames, 0u);
    if (status != EFI_WRITE_PROTECTED)
      machine.ExpectAllRestored();
  }
}

TEST_F(RetimerFmpTest, AcceptsSignedDataAfterTheSectionsAndReplacesAStaleCertificate) {
  bed.variables.Set(u"SecureFlashCertData", SecureFlashVariableGuid, Text("their certificate"));
  const Blob decoy = NvmBlock(NvmImage(Firmware(64)));
  EXPECT_OK(Apply(Executable{
      .section = decoy, .trailer = Join(NvmBlock(NvmImage(firmware)), ParameterBlock(200), decoy)}
                      .AsCapsule()));
  EXPECT_TRUE(Runs(firmware));
  EXPECT_EQ(retimer.blockWrites, 3u);
}

TEST_F(RetimerFmpTest, WhatIsNoRetimerCapsuleIsNoAttempt) {
  const Blob nvm = NvmBlock(NvmImage(firmware));
  for (const Blob& other : {Patched(capsule, 0, DeviceGuid), Patched(capsule, 24, 0x10000u),
                            MakeCapsule(RetimerImageTypeGuid, Patched(nvm, 20, 0u)),
                            MakeCapsule(RetimerImageTypeGuid, Patched(nvm, 20, 0xFFFFFFF0u)),
                            MakeCapsule(RetimerImageTypeGuid, Join(nvm, Text("$_RETIMER_PARAM_")))})
    EXPECT_NE(Check(other), IMAGE_UPDATABLE_VALID);
  EXPECT_NE(Check(PointerTo(StagingFailed), StagingFailed), IMAGE_UPDATABLE_VALID);
  EXPECT_EQ(LastStatus(), std::nullopt);

  EXPECT_EQ(Check(capsule.data(), 256 * MiB + 1), IMAGE_UPDATABLE_INVALID);
  EXPECT_EQ(LastStatus(), 2u);
}

TEST(RetimerResults, GoRoundAndTellAnUntestedSignatureApart) {
  TestBed bed;
  Machine machine{{.capsuleResultMax = 1}};
  machine.verdict = EFI_SECURITY_VIOLATION;
  Blob executions =
      Join(size_t{2}, EFI_IMAGE_EXECUTION_INFO{1, 11}, Text("abc"), EFI_IMAGE_EXECUTION_INFO{0, 8});
  ASSERT_OK(
      bed.tables.InstallConfigurationTable(&EFI_IMAGE_SECURITY_DATABASE_GUID, executions.data()));

  for (const std::u16string name : {u"Capsule0000", u"Capsule0001", u"Capsule0000"}) {
    machine.Check(machine.capsule);
    EXPECT_EQ(bed.variables.Data(u"CapsuleLast", EFI_CAPSULE_REPORT_GUID), BlobOf(name));
    EXPECT_STATUS(machine.Result(name.c_str()).CapsuleStatus, EFI_INVALID_PARAMETER);
  }
  EXPECT_EQ(bed.variables.Data(u"CapsuleMax", EFI_CAPSULE_REPORT_GUID),
            BlobOf(StringView{u"Capsule0001"}));

  // A last result beyond the highest, from a build that kept more, starts again at the first.
  bed.variables.Set(u"CapsuleLast", EFI_CAPSULE_REPORT_GUID, BlobOf(StringView{u"Capsule0007"}));
  bed.variables.Remove(u"Capsule0000", EFI_CAPSULE_REPORT_GUID);
  machine.Check(machine.capsule);
  EXPECT_EQ(bed.variables.Data(u"CapsuleLast", EFI_CAPSULE_REPORT_GUID),
            BlobOf(StringView{u"Capsule0000"}));
  EXPECT_STATUS(machine.Result(u"Capsule0000").CapsuleStatus, EFI_INVALID_PARAMETER);
  EXPECT_FALSE(VariableExists({u"Capsule0008", EFI_CAPSULE_REPORT_GUID}));

  // A result that could not be stored is never named the last one.
  bed.variables.FailWrites(u"Capsule0001");
  machine.Check(machine.capsule);
  EXPECT_EQ(bed.variables.Data(u"CapsuleLast", EFI_CAPSULE_REPORT_GUID),
            BlobOf(StringView{u"Capsule0000"}));
}

TEST(RetimerResults, CanBeLeftOutOfTheBuild) {
  TestBed bed;
  Machine machine{{.capsuleSupportMask = 0x6F}};
  EXPECT_OK(machine.Apply(machine.capsule));
  EXPECT_EQ(machine.LastStatus(), 0u);
  EXPECT_FALSE(VariableExists({u"Capsule0000", EFI_CAPSULE_REPORT_GUID}));
}

TEST(RetimerFaults, LeaveTheOldFirmwareAndAreRecorded) {
  using R = board::Retimer;
  const auto noise = [](board::LaneAdapter::Noise noise) {
    return [=](Machine& machine) { machine.router.adapter.noise = noise; };
  };
  const auto fault = [](R::Fault fault) {
    return [=](Machine& machine) { machine.retimer.fault = fault; };
  };
  const std::pair<const char*, std::function<void(Machine&)>> cases[] = {
      {"no power protocol", [](Machine&) { Bed().protocols.Remove(RetimerPowerProtocol::Guid); }},
      {"no router", [](Machine&) { Bed().protocols.Remove(EFI_PCI_IO_PROTOCOL::Guid); }},
      {"router never ready", [](Machine& machine) { machine.router.faults.neverReady = true; }},
      {"channel stuck", [](Machine& machine) { machine.router.adapter.busyReads = 2000; }},
      {"LSUP unknown", fault({"LSUP"_signature, "!CMD"_signature})},
      {"offset refused", fault({"BOPS"_signature})},
      {"last block hangs", fault({"BLKW"_signature, "BLKW"_signature, 2})},
      {"image rejected", fault({"AUTH"_signature})},
      {"data lost", noise({.number = R::Data, .count = 10})},
      {"offset lost", noise({.number = R::Metadata, .count = 10})},
      {"BOPS lost", noise({.number = R::Opcode, .value = "BOPS"_signature, .count = 10})},
      {"BLKW lost", noise({.number = R::Opcode, .value = "BLKW"_signature, .count = 10})},
      {"AUTH lost", noise({.number = R::Opcode, .value = "AUTH"_signature, .count = 10})},
      {"answers lost", noise({.number = R::Opcode, .onWrites = false, .count = 30})},
  };
  for (const auto& [what, prepare] : cases) {
    SCOPED_TRACE(what);
    TestBed bed;
    Machine machine;
    bed.variables.Set(EsrtLastAttemptStatusName, RetimerImageTypeGuid, 0u);
    prepare(machine);
    EXPECT_TRUE(Failed(machine.Apply(machine.capsule)));
    EXPECT_TRUE(machine.Runs(machine.oldFirmware));
    EXPECT_EQ(machine.retimer.violations, 0u);
    EXPECT_EQ(machine.LastStatus(), 1u);
    EXPECT_EQ(Must(ReadVariableAs<uint32_t>(TbtRetimer1VersionVariable)), 207u);
    EXPECT_EQ(machine.reports.back(), 100u);
    machine.ExpectAllRestored();
  }
}

TEST_F(RetimerFmpTest, SurvivesARouterThatFallsSilentAtAnyFrame) {
  bed.tables.boot.Stall = [](size_t) EFIAPI { return EFI_SUCCESS; };
  for (size_t frame = 0;; ++frame) {
    SCOPED_TRACE(frame);
    router.faults.silentFrom = router.frames + frame;
    const size_t held = bed.memory.LiveAllocations();
    const EFI_STATUS status = Apply(capsule);
    ExpectAllRestored();
    EXPECT_TRUE(Runs(oldFirmware) || Runs(firmware));
    ASSERT_EQ(LastStatus(), Failed(status) ? 1u : 0u);
    EXPECT_TRUE(frame == 0 || bed.memory.LiveAllocations() == held);
    if (Succeeded(status))
      break;
  }
  EXPECT_TRUE(Runs(firmware));
}

TEST_F(RetimerFmpTest, NeverReportsFalseSuccessWhenMemoryRunsOut) {
  Descriptor();
  for (size_t nth = 1;; ++nth) {
    const LeakCheck leaks;
    bed.memory.FailAllocation(nth);
    const EFI_STATUS status = Apply(capsule);
    const bool metFailure = bed.memory.InjectedFailures() != 0;
    bed.memory.StopFailing();
    ExpectAllRestored();
    EXPECT_EQ(Succeeded(status), LastStatus() == 0u);
    if (!metFailure)
      break;
  }
  EXPECT_TRUE(Runs(firmware));
}

TEST(RetimerMemory, AStartWithoutMemoryOffersNothingOrAWholeImage) {
  size_t startAllocations = 0;
  const size_t runs = SweepAllocationFailures([&](TestBed& bed, const auto& arm) {
    RetimerMachine machine;
    const size_t before = bed.memory.AllocationCount();
    arm();
    const EFI_STATUS status = bed.LoadDxe([] { return StartOnce<RetimerFmp>(Settings{}); });
    EXPECT_THAT(status, testing::AnyOf(EFI_SUCCESS, EFI_OUT_OF_RESOURCES));
    WaypointData data;
    if (Succeeded(status))
      (void)WaypointTrigger(BeforeBootWaypoint, data);
    auto* fmp = bed.protocols.Find<EFI_FIRMWARE_MANAGEMENT_PROTOCOL>();
    EXPECT_FALSE(machine.retimer.IsPowered());

    // Once the one failure has struck, nothing else fails, so what is offered must work.
    const bool startMetFailure = bed.memory.InjectedFailures() != 0;
    if (!startMetFailure) {
      startAllocations = bed.memory.AllocationCount() - before;
      ASSERT_OK(status);
      ASSERT_NE(fmp, nullptr) << "the waypoint installs the instance";
    } else if (Failed(status) || fmp == nullptr) {
      EXPECT_FALSE(bed.protocols.Has(EFI_FIRMWARE_MANAGEMENT_PROTOCOL::Guid));
      return;
    }
    auto info = ReadImageInfo(*fmp);
    if (!startMetFailure && bed.memory.InjectedFailures() != 0)
      return;  // The reading itself met the failure.
    ASSERT_OK(info.Status());
    EXPECT_EQ(Must(Must(std::move(info)).Descriptors().At(0)).ImageTypeId, RetimerImageTypeGuid);
  });
  EXPECT_GT(startAllocations, 0u);
  EXPECT_GE(runs, startAllocations);
}

}  // namespace
}  // namespace qyx::retimer
