// Loading, the ACPI-mode hooks, and every SMI that is not a sleep state's.
#include "include/platform_tables.h"
#include "library/waypoint/waypoint.h"
#include "tests/smm/platform_power/power_fixture.h"

namespace qyx::platform_power {
namespace {

using board::Xhci;

using Loading = PowerTest;

TEST_F(Loading, PreparesTheWakeEventsAndRecordsTheProcessorsFeatures) {
  pm.pm1Status = 0x0400;
  devices.power.smmCapabilities = uint64_t{0b1010} << 56;
  bed.variables.Set(u"SetupCpuFeatures", PlatformSetupVariableGuid, Blob(40, 7), 3);
  ASSERT_OK(Load());

  EXPECT_THAT(PostCodes(), ElementsAre(0xA2));
  EXPECT_EQ(pm.pm1Status, 0);
  EXPECT_EQ(pm.pm1Enable, 0x4000);
  EXPECT_EQ(Stored(SetupCpuFeaturesVariable), test::Join(Blob(35, 7), Blob{1, 0, 1, 1, 7}));
  EXPECT_EQ(bed.variables.writes.back().attributes, 3U);
  EXPECT_FALSE(bed.smm.HasSoftwareHandler(GraphicsModeSwSmi));
}

TEST_F(Loading, ABarePlatformStillEntersAcpiMode) {
  bed.variables.all.clear();
  bed.protocols.Remove(PlatformNvsAreaProtocol::Guid);
  for (const EFI_GUID& guid : {PchSmiDispatchProtocol::Guid, EcEventDispatchProtocol::Guid,
                               EFI_SMM_POWER_BUTTON_DISPATCH2_PROTOCOL::Guid})
    bed.smmProtocols.Remove(guid);
  settings.hybridGraphics = settings.graphicsModeSmi = true;
  Boot();
  bed.RaiseSmi(AcpiEnableSwSmi);
  bed.RaiseSmi(GraphicsModeSwSmi);
  Raise(PowerEvent::S4);
  EXPECT_EQ(pm.pm1Control, 1U);
  EXPECT_THAT(bed.variables.all, IsEmpty());
}

TEST(PowerLoading, WithoutTheSleepDispatcherOrTheSmramMapNoHandlerStays) {
  const struct {
    const char* missing;
    void (*remove)(test::TestBed& bed);
    EFI_STATUS status;
  } cases[] = {
      {"sleep dispatcher",
       [](test::TestBed& bed) { bed.smmProtocols.Remove(EFI_SMM_SX_DISPATCH2_PROTOCOL::Guid); },
       EFI_NOT_FOUND},
      // Without it no BAR could be checked against SMRAM.
      {"SMRAM map",
       [](test::TestBed& bed) {
         bed.protocols.Find<EFI_SMM_ACCESS2_PROTOCOL>()->GetCapabilities =
             [](const EFI_SMM_ACCESS2_PROTOCOL*, size_t*, EFI_SMRAM_DESCRIPTOR*)
                 EFIAPI { return EFI_DEVICE_ERROR; };
       },
       EFI_DEVICE_ERROR},
  };
  for (const auto& [missing, remove, status] : cases) {
    SCOPED_TRACE(missing);
    test::TestBed bed;
    PowerPlatform platform{bed};
    remove(bed);
    EXPECT_STATUS(platform.Load(), status);
    platform.Raise(PowerEvent::PowerButton);
    platform.Raise(PowerEvent::NewCentury);
    EXPECT_THAT(platform.pm.sleepTypes.Entries(), IsEmpty());
    EXPECT_EQ(platform.cmos[0x32], 0);
    EXPECT_FALSE(bed.smm.HasSoftwareHandler(ResetSwSmi));
  }
}

TEST(PowerLoading, Option121IsAnsweredOnlyWhenItIsReadAndIsNot2) {
  for (const auto& [source, value, answered] : {std::tuple{Option121Source::Fixed, 1, false},
                                                {Option121Source::Setup, 2, false},
                                                {Option121Source::Setup, 1, true}}) {
    test::TestBed bed;
    PowerPlatform platform{bed};
    platform.settings.option121 = source;
    platform.settings.holdOption121Service = true;
    platform.Stored(SetupVariable)[121] = value;
    platform.Boot();
    bed.RunInSmi([&] {
      bed.smmProtocols.Install(Option121Service, &platform);
      bed.smmProtocols.Install(Option121Request, nullptr);
    });
    EXPECT_EQ(bed.smmProtocols.Has(Option121Answer), answered);
  }
}

TEST(PowerLoading, TheOemChoosesTheApmPorts) {
  static uint8_t choice;
  for (const auto& [answer, port, logged] :
       {std::tuple{1, 0xB2, 0}, {2, 0xB0, 0}, {3, 0xB2, 0x46}}) {
    test::TestBed bed;
    PowerPlatform platform{bed};
    choice = answer;
    platform.settings.oem.selectApmPorts = [] { return choice; };
    ASSERT_OK(platform.Load());
    EXPECT_EQ(bed.AsSmmImage([] { return ImageState<Driver>().Apm().control; }), port);
    EXPECT_EQ(bed.devices.extendedCmos.bytes[0x61], logged);
  }
}

TEST(PowerLoading, SurvivesEveryAllocationFailure) {
  // What a run without failures stores. Each variable after a failure is as it was or as there.
  std::vector<test::StoredVariable> good;
  const auto boot = [&](test::TestBed& bed, const std::function<void()>& arm) {
    PowerPlatform platform{bed};
    platform.Store(FastBootSwitchVariable, uint32_t{1});
    const std::vector<test::StoredVariable> before = bed.variables.all;
    arm();
    const EFI_STATUS status = platform.Load();
    EXPECT_TRUE(status == EFI_SUCCESS || status == EFI_OUT_OF_RESOURCES);
    bed.RaiseSmi(AcpiEnableSwSmi);
    platform.Raise(PowerEvent::S5);
    EXPECT_EQ(platform.pm.pm1Control, status == EFI_SUCCESS ? 1U : 0U);
    EXPECT_EQ(platform.Stored(SetupVariable).size(), SetupVariable.size);
    const auto holds = [](const auto& variables, const test::StoredVariable& variable) {
      return std::ranges::find(variables, variable) != variables.end();
    };
    for (const test::StoredVariable& variable : bed.variables.all) {
      if (!good.empty())
        EXPECT_TRUE(holds(before, variable) || holds(good, variable));
    }
  };
  {
    test::TestBed bed;
    boot(bed, [] {});
    good = bed.variables.all;
  }
  EXPECT_GT(test::SweepAllocationFailures(boot), 5U);
}

using AcpiHooks = PowerTest;

TEST_F(AcpiHooks, EnableDisableAndRestore) {
  settings.oem.acpiEnable = [] { Mark(0x0E); };
  InstallHook<0x111>(bed.smmProtocols, AcpiModeHookGuid);
  InstallHook<0x222>(bed.smmProtocols, StateRestoredHookGuid);
  Boot();
  pm.pm1Status = 0x8501;
  pm.pm1Control = 0x1400;
  cmos[0x0D] = 0x87;
  devices.power.register38 = 0xF;
  devices.power.pmcRegister3300 = 0x10;
  devices.ec.SetAcPresent(false);
  nvs[11] = 0xCC;

  bed.RaiseSmi(AcpiEnableSwSmi);
  EXPECT_THAT(PostCodes(), ElementsAre(0xA6, 0x0E, 0x111, 0, 0xA7));
  EXPECT_EQ(pm.pm1Enable, 0x0100);
  EXPECT_EQ(pm.pm1Status, 0x0100);
  EXPECT_EQ(pm.pm1Control, 0x1401U);
  EXPECT_EQ(cmos[0x0D], 0);
  EXPECT_EQ(nvs[11], 0);
  EXPECT_EQ(devices.power.register38, 0xDU);
  EXPECT_EQ(devices.power.pmcRegister3300, 0x14U);
  EXPECT_EQ(devices.xhci.capabilities, Xhci{}.capabilities);

  bed.RaiseSmi(AcpiDisableSwSmi);
  EXPECT_EQ(pm.pm1Control, 0x1400U);

  devices.post.codes.Clear();
  bed.RaiseSmi(StateRestoreSwSmi);
  EXPECT_THAT(PostCodes(), ElementsAre(0x222, 0x111));
}

TEST_F(AcpiHooks, NothingOutsideSmmIsCalledAndSmramIsNoNvsArea) {
  for (const EFI_GUID& guid : {AcpiModeHookGuid, StateRestoredHookGuid, PowerButtonHookGuid})
    InstallHook<0xBAD>(bed.protocols, guid);
  nvsProtocol.area = test::FakeMemory::Smram().data();
  Boot();
  bed.RaiseSmi(AcpiEnableSwSmi);
  bed.RaiseSmi(StateRestoreSwSmi);
  Raise(PowerEvent::PowerButton);
  EXPECT_THAT(PostCodes(), ElementsAre(0xA6, 0, 0xA7));
  EXPECT_EQ(test::FakeMemory::Smram()[nvs_offset::AcPresent], 0);
}

TEST(PowerAcpiHooks, AcCountsAsPresentUnlessItIsKnownNotToBe) {
  for (const auto& [pcd, ecIsDead] : {std::pair{false, false}, {true, true}}) {
    test::TestBed bed;
    PowerPlatform platform{bed};
    bed.pcds.Set(BoardFeaturesPcd, pcd);
    platform.Stored(PchSetupVariable)[pcd ? 1536 : 1713] = 1;
    platform.Boot();
    bed.devices.ec.SetAcPresent(false);
    bed.devices.ec.main.faults.neverReady = ecIsDead;
    bed.RaiseSmi(AcpiEnableSwSmi);
    EXPECT_EQ(platform.nvs[11], 1);
    EXPECT_EQ(bed.devices.power.pmcRegister3300, 0U);
  }
}

// The bed reports any access that no device answers, and so any to SMRAM.
TEST_F(AcpiHooks, UsbLegacySmisEndUnlessTheControllerCannotBeTrusted) {
  Stored(SetupVariable)[404] = 1;
  Boot();
  const auto controlAfter = [&](const auto& change) {
    devices.xhci = {};
    devices.hostBridge = {};
    change(devices.xhci);
    bed.RaiseSmi(AcpiEnableSwSmi);
    return devices.xhci.capabilities[Xhci::LegacyControl];
  };
  EXPECT_EQ(controlAfter([](Xhci&) {}), 0x0000E010U);

  constexpr uint32_t Untouched = 0xE000E011;
  const uint64_t smram = AddressOf(test::FakeMemory::Smram().data());
  for (const uint64_t bar : {uint64_t{4}, uint64_t{UINT32_MAX}, smram, smram | 4})
    EXPECT_EQ(controlAfter([&](Xhci& usb) { usb.config.Set(pci::Bar0, bar); }), Untouched);
  EXPECT_EQ(controlAfter([](Xhci& usb) { usb.config.Set(0, UINT32_MAX); }), Untouched);
  EXPECT_EQ(controlAfter([](Xhci& usb) { usb.capabilities[0] = 2; }), Untouched);
  EXPECT_EQ(controlAfter([](Xhci& usb) { usb.parameters = 0; }), Untouched);
  EXPECT_EQ(controlAfter([&](Xhci&) { devices.hostBridge.config.Set(0x60, 0U); }), Untouched);

  // Registers just below SMRAM with a list that leads into it, and a list without an end.
  const uint64_t below = smram - 4 * KiB;
  constexpr uint64_t High = 0x60'0110'0000;
  std::ranges::fill(bed.hardware.Map(BusSpace::Memory, below, 4 * KiB), 0x04);
  std::ranges::fill(bed.hardware.Map(BusSpace::Memory, High, 64 * KiB), 0x04);
  for (const uint64_t bar : {below, High | 4})
    EXPECT_EQ(controlAfter([&](Xhci& usb) { usb.config.Set(pci::Bar0, bar); }), Untouched);
  EXPECT_GT(bed.hardware.trace.size(), 3000U);
}

using Events = PowerTest;

TEST_F(Events, ThePowerButtonSwitchesOffAfterItsHook) {
  InstallHook<0xB0>(bed.smmProtocols, PowerButtonHookGuid);
  Boot();
  pm.pm1Status = 0x0500;
  pm.pm1Control = 0x0401;
  Raise(PowerEvent::PowerButton);
  EXPECT_THAT(PostCodes(), ElementsAre(0xB0));
  EXPECT_EQ(pm.pm1Status, 0x0400);
  EXPECT_THAT(bed.hardware.WritesToPort(0x1804), ElementsAre(0x1C01, 0x3C01));
  EXPECT_THAT(bed.hardware.WritesToPort(0x1802), IsEmpty());
  EXPECT_THAT(pm.sleepTypes.Entries(), ElementsAre(7));
}

TEST_F(Events, BothResetsAreFullOnesAndOneWaitsThreeSeconds) {
  Boot();
  bed.RaiseSmi(ResetSwSmi);
  EXPECT_TRUE(bed.smmProtocols.Has(ResetNotify));
  const uint64_t ticks = devices.legacy.pmTimerTicks;
  Raise(PowerEvent::DelayedReset);
  EXPECT_NEAR((devices.legacy.pmTimerTicks - ticks) / 3'579'545.0, 3, 0.01);
  EXPECT_THAT(pm.resets.Entries(), ElementsAre(6, 6));
  EXPECT_EQ(bed.hardware.halts, 2U);
}

TEST_F(Events, TheOemCanTakeOverTheButtonAndTheReset) {
  settings.oem.powerButton = settings.oem.reset = [] { return EFI_SUCCESS; };
  Boot();
  Raise(PowerEvent::PowerButton);
  bed.RaiseSmi(ResetSwSmi);
  EXPECT_THAT(pm.sleepTypes.Entries(), IsEmpty());
  EXPECT_THAT(pm.resets.Entries(), IsEmpty());
  EXPECT_FALSE(bed.smmProtocols.Has(ResetNotify));
}

TEST_F(Events, TheCenturyCountsInBcd) {
  Boot();
  for (const auto& [before, after] : {std::pair{0x19, 0x20}, {0x20, 0x21}, {0x99, 0x00}}) {
    cmos[0x32] = before;
    Raise(PowerEvent::NewCentury);
    EXPECT_EQ(cmos[0x32], after);
  }
  EXPECT_THAT(bed.hardware.WritesToPort(0x70), ElementsAre(0xB2, 0xB2, 0xB2));
}

TEST_F(Events, TheGraphicsModeGoesIntoTheVariablesAsTheyAreNow) {
  settings.hybridGraphics = settings.graphicsModeSmi = true;
  bed.smmProtocols.Install(graphics);
  Boot();
  const auto choose = [&](uint8_t mode) {
    graphics.mode = mode;
    bed.variables.writes.clear();
    bed.RaiseSmi(GraphicsModeSwSmi);
    return std::pair<int, int>{Stored(SaSetupVariable)[186], Stored(SetupVariable)[426]};
  };
  Stored(SetupVariable).assign(1300, 9);
  EXPECT_EQ(choose(3), std::pair(4, 3));
  EXPECT_EQ(choose(1), std::pair(0, 1));
  EXPECT_EQ(choose(4), std::pair(4, 4));
  EXPECT_EQ(choose(2), std::pair(2, 2));
  UseHSeries();
  EXPECT_EQ(choose(2), std::pair(1, 2));
  EXPECT_EQ(std::ranges::count(Stored(SetupVariable), 9), 1299);

  choose(5);
  EXPECT_THAT(bed.variables.writes, IsEmpty());
  bed.variables.FailWrites(u"SaSetup", EFI_WRITE_PROTECTED);
  EXPECT_EQ(choose(1).second, 1);  // Written all the same.
  EXPECT_STATUS(bed.smm.lastStatus, EFI_WRITE_PROTECTED);
  Stored(SetupVariable).resize(426);
  bed.variables.writes.clear();
  bed.RaiseSmi(GraphicsModeSwSmi);
  EXPECT_THAT(bed.variables.writes, IsEmpty());
}

class EcEvents : public PowerTest {
 protected:
  // Of pads 15, 14 and 12 of the LP series' group 11.
  std::array<uint32_t, 3> Outputs() {
    return {devices.gpio.At(0x6A, 0x7F0), devices.gpio.At(0x6A, 0x7E0),
            devices.gpio.At(0x6A, 0x7C0)};
  }
};

TEST_F(EcEvents, TheFlagsSoundTheAlertAndDriveThePads) {
  settings.ecQuery = true;
  Boot();
  devices.ec.ram[0xFD] = 0b0101;
  Raise(PowerEvent::EcEvent);
  EXPECT_EQ(bed.hardware.WritesToPort(0x66).front(), 0x70U);
  EXPECT_THAT(bed.hardware.WritesToPort(0x68), ElementsAre(0xB7, 0xB8));
  EXPECT_THAT(bed.hardware.WritesToPort(0x61), ElementsAre(0x23, 0x20, 0x23, 0x20));
  EXPECT_EQ(devices.extendedCmos.bytes[0xFD], 0xFD);
  EXPECT_EQ(devices.ec.ram[0xFD], 0b0100);
  EXPECT_THAT(Outputs(), ElementsAre(1, 0, 1));

  devices.ec.ram[0xFD] = 0b1010;
  Raise(PowerEvent::EcEvent);
  EXPECT_EQ(bed.hardware.WritesToPort(0x61).size(), 4U);
  EXPECT_THAT(Outputs(), ElementsAre(0, 1, 0));

  devices.ec.main.faults.neverReady = true;
  Raise(PowerEvent::EcEvent);
  EXPECT_THAT(Outputs(), ElementsAre(0, 1, 0));
}

TEST_F(EcEvents, AWaypointHandlerCanTakeTheEvent) {
  struct Listener {
    EFI_STATUS Start() {
      TRY(WaypointLibConstructor());
      return hook.Register(EcEventWaypoint, WaypointPriority::Medium,
                           [](WaypointData& data) { data.status = WaypointStatus::SkipDefault; });
    }
    WaypointHook hook;
  };
  ASSERT_OK(bed.LoadSmm(StartOnce<Listener>));
  Boot();
  Raise(PowerEvent::EcEvent);
  EXPECT_THAT(bed.hardware.WritesToPort(0x66), IsEmpty());
  EXPECT_THAT(Outputs(), ElementsAre(0, 0, 0));
}

}  // namespace
}  // namespace qyx::platform_power
