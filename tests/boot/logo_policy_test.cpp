#include "boot/logo_policy/custom_logo.h"
#include "include/secure_flash_mode.h"
#include "library/firmware_info/setup_options.h"
#include "library/waypoint/waypoint.h"
#include "platform/uefi/firmware_management.h"
#include "platform/uefi/signature_list.h"
#include "tests/boot/logo_machine.h"
#include "tests/support/expect.h"

namespace qyx::test {
namespace {

using namespace logo;

EFI_STATUS KeepDefaultTables(const Settings&, BadgingTables&) { return EFI_UNSUPPORTED; }

class LogoTest : public BedTest {
 protected:
  void SetPanel(uint32_t width, uint32_t height, size_t edidSize = 128) {
    Blob block(128);
    block[56] = width & 0xFF;
    block[58] = static_cast<uint8_t>(width >> 8 << 4 | 0xF);
    block[59] = height & 0xFF;
    block[61] = static_cast<uint8_t>(height >> 8 << 4 | 0xF);
    edidBytes = BlobAt(block.data(), edidSize);
    edid = {static_cast<uint32_t>(edidSize), edidBytes.data()};
    if (!bed.protocols.Has(edid.Guid))
      bed.protocols.Install(edid);
  }

  // "<x>,<y>:<text>", or "none".
  std::string Text(size_t index, std::optional<uint8_t> selection = {}) {
    char16_t* text = nullptr;
    size_t x = 0;
    size_t y = 0;
    uint32_t foreground = 1;
    uint32_t background = 1;
    if (!machine.badging->GetString(machine.badging, index, selection.has_value(),
                                    selection.value_or(0), &text, &x, &y, &foreground, &background))
      return "none";
    EXPECT_EQ(std::pair(foreground, background), std::pair(0xFFFFFFu, 0u));
    return std::to_string(x) + "," + std::to_string(y) + ":" + ToUtf8(String::Adopt(text));
  }

  Blob& Variable(const VariableId& id) { return bed.variables.Find(id.name, id.vendor)->data; }

  LogoMachine machine{bed};
  Blob edidBytes;
  EFI_EDID_DISCOVERED_PROTOCOL edid{};
};

TEST_F(LogoTest, ThePanelChoosesTheOneLogo) {
  ASSERT_OK(machine.Start());
  uint32_t instance = 0;
  EXPECT_EQ(machine.NextLogo(instance, LogoType::Main), SmallPanelLogo);
  EXPECT_EQ(machine.NextLogo(instance, LogoType::Main), std::nullopt);
  EXPECT_EQ(machine.FirstLogo(LogoType::Type0), std::nullopt);

  for (const size_t tooShort : {0, 61}) {
    SetPanel(2560, 1600, tooShort);
    EXPECT_EQ(machine.FirstLogo(), SmallPanelLogo);
  }
  SetPanel(2560, 1600);
  EXPECT_EQ(machine.FirstLogo(), LargePanelLogo);
  SetPanel(1366, 768);
  EXPECT_EQ(machine.FirstLogo(), LargePanelLogo);
  SetPanel(1920, 1080);
  EXPECT_EQ(machine.FirstLogo(), SmallPanelLogo);
}

TEST_F(LogoTest, AnOemServiceGivesThePanelTable) {
  ASSERT_OK(machine.Start({.OemPanelTable = [](PanelTable& table) {
    static constexpr ResolutionLogoEntry Rows[] = {{1366, 768, LargePanelFile}};
    table = Rows;
    return EFI_MEDIA_CHANGED;
  }}));
  SetPanel(1366, 768);
  EXPECT_EQ(machine.FirstLogo(), LargePanelLogo);
}

TEST_F(LogoTest, ThePcdOverridesThePanel) {
  bed.pcds.Set(LogoOverridePcd, true);
  bed.pcds.Set(LogoOverrideFilePcd, LargePanelFile);
  SetPanel(1920, 1080);
  ASSERT_OK(machine.Start());
  EXPECT_EQ(machine.FirstLogo(), LargePanelLogo);
}

TEST_F(LogoTest, TheLogoWaitsForTheBootManagerAndForALegacySwitch) {
  ASSERT_OK(machine.Start());
  bed.protocols.Remove(BootManagerProtocol::Guid);
  EXPECT_FALSE(machine.FirstLogo());
  bed.protocols.Install(BootManagerProtocol::Guid, nullptr);

  Variable(SetupVariable)[260] = 1;
  EXPECT_TRUE(machine.FirstLogo());
  Variable(SetupVariable)[261] = 1;
  EXPECT_FALSE(machine.FirstLogo());
  Variable(SetupVariable)[260] = 0;
  bed.variables.Set(u"IsLegacyToEfi", VendorVariableGuid, uint8_t{1});
  EXPECT_FALSE(machine.FirstLogo());

  bed.pcds.Set(CustomLogoPcd, true);
  EXPECT_TRUE(machine.FirstLogo());
  bed.pcds.Set(CustomLogoPcd, false);
  WaypointData data;
  ASSERT_OK(WaypointTrigger(BeforeBootWaypoint, data));
  EXPECT_TRUE(machine.FirstLogo());
}

TEST_F(LogoTest, InstallsNothingWithoutSetupOrWhenTheOemServiceHasDoneTheWork) {
  const auto setup = *bed.variables.Find(u"Setup", SetupVariableGuid);
  bed.variables.Remove(u"Setup", SetupVariableGuid);
  EXPECT_STATUS(machine.Start(), EFI_NOT_FOUND);
  bed.variables.all.push_back(setup);
  EXPECT_OK(
      machine.Start({.OemBadging = [](const Settings&, BadgingTables&) { return EFI_SUCCESS; }}));
  EXPECT_FALSE(bed.protocols.Has(BadgingProtocol::Guid));
}

TEST_F(LogoTest, TheDefaultTablesGiveLogosByTypeAndTheirPositions) {
  machine.AddFile("931f77d1-10fe-48bf-ab72-773d389e3faa"_guid, {9});
  ASSERT_OK(machine.Start({.OemBadging = KeepDefaultTables}));
  uint32_t instance = 0;
  EXPECT_EQ(machine.NextLogo(instance, LogoType::Main),
            (Logo{{9}, ImageFormat::Bmp, LogoAttribute::CustomPosition}));
  EXPECT_EQ(instance, 2u);
  EXPECT_EQ(machine.FirstLogo(LogoType::Type0), std::nullopt) << "its file is missing";

  const auto position = [&](uint32_t type, uint32_t width, uint32_t height) {
    uint64_t x = 1;
    uint64_t y = 1;
    const bool found =
        machine.badging->GetPosition(machine.badging, LogoType{type}, width, height, &x, &y);
    return std::tuple{found, x, y};
  };
  EXPECT_EQ(position(0, 800, 600), std::tuple(true, 0u, 0u));
  EXPECT_EQ(position(2, 800, 600), std::tuple(true, 750u, 550u));
  EXPECT_EQ(position(4, 800, 600), std::tuple(false, 0u, 0u));
  EXPECT_EQ(position(1, 1920, 1080), std::tuple(false, 0u, 0u));
}

TEST_F(LogoTest, TheShippedBuildHasNoTexts) {
  ASSERT_OK(machine.Start());
  size_t count = 1;
  EXPECT_STATUS(machine.badging->GetStringCount(machine.badging, &count), EFI_UNSUPPORTED);
  EXPECT_EQ(Text(0), "none");
}

TEST_F(LogoTest, GivesTheTextsOfEachSelection) {
  bed.hardware.cpuid[{1, 0}].eax = 0x806C1;
  ASSERT_OK(machine.Start({.OemBadging = KeepDefaultTables}));
  EXPECT_EQ(Text(0), "50,500:CPUID : 806C1");
  EXPECT_EQ(Text(1), "50,575:");
  EXPECT_EQ(Text(2), "none");
  EXPECT_EQ(Text(0, 0), "none");
  EXPECT_EQ(Text(0, 1), "50,500:CPUID : 806C1");
  EXPECT_EQ(Text(1, 2), "50,575:" + std::string(43, ' '));
  EXPECT_EQ(Text(0, 3), "none");

  Variable(SetupVariable)[SetupFields.nativeResolution.offset] = 1;
  EXPECT_EQ(Text(1), "none");
  bed.variables.Set(u"OsIndications", EFI_GLOBAL_VARIABLE, uint64_t{1});
  EXPECT_EQ(Text(1, 1), "50,575:");
  bed.variables.Set(u"OsIndicationsSupported", EFI_GLOBAL_VARIABLE, uint64_t{5});
  EXPECT_EQ(Text(1, 1), "none");
}

TEST_F(LogoTest, TheSwitchesGiveMoreTexts) {
  bed.tables.SetBootMode(BOOT_ON_S4_RESUME);
  ASSERT_OK(machine.Start(
      {.fourLineStrings = true, .firstScreenText = true, .OemBadging = KeepDefaultTables}));
  Variable(SetupVariable)[SetupFields.nativeResolution.offset] = 1;
  EXPECT_EQ(Text(3), "50,625:");
  EXPECT_EQ(Text(2, 1), "50,550:");
  EXPECT_EQ(Text(0, 2), "none");
  Variable(SetupVariable)[SetupFields.option121.offset] = 1;
  EXPECT_EQ(Text(3), "none");
}

// The driver reads the setup option itself: the boot library's switch that fixes it is not its own.
TEST_F(LogoTest, TheSetupOptionDecidesTheTextsOfAResumeAndOfTheNativeResolution) {
  ASSERT_OK(machine.Start({.OemBadging = KeepDefaultTables}));
  Blob& setup = Variable(SetupVariable);
  ASSERT_EQ(setup[SetupFields.option121.offset], DefaultSetupOption121);
  const struct {
    EFI_BOOT_MODE bootMode;
    uint8_t nativeResolution;
    uint8_t option121;
    const char* firstScreen;
    const char* afterSelection;
  } cases[] = {
      {BOOT_WITH_FULL_CONFIGURATION, 0, 1, "50,575:", "50,575:"},
      {BOOT_ON_S4_RESUME, 0, DefaultSetupOption121, "50,575:", "50,575:"},
      {BOOT_ON_S4_RESUME, 0, 1, "none", "none"},
      {BOOT_WITH_FULL_CONFIGURATION, 1, DefaultSetupOption121, "none", "50,575:"},
      {BOOT_WITH_FULL_CONFIGURATION, 1, 1, "50,575:", "50,575:"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(&row - cases);
    bed.tables.SetBootMode(row.bootMode);
    setup[SetupFields.nativeResolution.offset] = row.nativeResolution;
    setup[SetupFields.option121.offset] = row.option121;
    EXPECT_EQ(Text(1), row.firstScreen);
    EXPECT_EQ(Text(1, 1), row.afterSelection);
  }
}

TEST_F(LogoTest, TheNativeResolutionLeavesNoTexts) {
  Variable(SetupVariable)[SetupFields.nativeResolution.offset] = 1;
  ASSERT_OK(machine.Start({.OemBadging = KeepDefaultTables}));
  EXPECT_EQ(machine.badging->stringCount, 0u);
}

TEST_F(LogoTest, ACustomLogoMustPassItsCheck) {
  ASSERT_OK(machine.Start());
  machine.SetCustomLogo();
  EXPECT_EQ(machine.FirstLogo(), CustomLogo);
  Blob& file = machine.systemPartition.Find(u"\\EFI\\orlend\\logo\\mine.bmp")->data;
  ++file[512];
  EXPECT_EQ(machine.FirstLogo()->file, file);

  ++file[511];
  bed.pcds.Set(CustomLogoPcd, false);
  EXPECT_EQ(machine.FirstLogo(), SmallPanelLogo);
  EXPECT_TRUE(bed.variables.writes.empty());
  bed.pcds.Set(CustomLogoPcd, true);
  EXPECT_EQ(machine.FirstLogo(), SmallPanelLogo);
  EXPECT_EQ(bed.variables.writes.back(),
            (StoredVariable{u"VKPDESP", CustomLogoGuid, 7, Join(uint8_t{0}, Blob(9, 1))}));
}

TEST_F(LogoTest, HostileLogoVariablesLeaveTheFirmwareLogo) {
  ASSERT_OK(machine.Start());
  const auto name = [&](std::u16string_view text) {
    Variable(CustomLogoNameVariable) = Join(ImageFormat::Bmp, text, u'\0');
  };
  const std::function<void()> cases[] = {
      [&] { name(u"..\\logo\\mine.bmp"); },
      [&] { name(u""); },
      [&] { name(u"absent.bmp"); },
      [&] { machine.SetCustomLogo(u"folder\\mine.bmp"); },
      [&] { name(u"folder"); },
      [&] { machine.SetCustomLogo(u"a/b.bmp"); },
      [&] { machine.SetCustomLogo(u"a..bmp"); },
      [&] { machine.SetCustomLogo(std::u16string(256, u'a')); },
      [&] { machine.SetCustomLogo(u"short.bmp", Blob(511)); },
      [&] { machine.SetCustomLogo(u"long.bmp", Blob(MaxLogoFileSize + 1)); },
      [&] { Variable(CustomLogoNameVariable).pop_back(); },
      [&] { Variable(CustomLogoNameVariable).resize(3); },
      [&] { Variable(CustomLogoNameVariable)[0] = 2; },
      [&] { Variable(CustomLogoStateVariable).pop_back(); },
      [&] { Variable(CustomLogoCheckVariable).pop_back(); },
  };
  for (const auto& spoil : cases) {
    machine.SetCustomLogo();
    spoil();
    const LeakCheck leaks;
    EXPECT_EQ(machine.FirstLogo(), SmallPanelLogo) << "case " << &spoil - cases;
  }
  EXPECT_EQ(machine.systemPartition.OpenFiles(), 0u);
  EXPECT_TRUE(bed.variables.writes.empty());
}

class GateTest : public LogoTest {
 protected:
  GateTest() {
    settings.gate.certificateDigest = board::Sha256::Of(certificate);
    machine.SetCustomLogo();
  }

  static Blob List(const Blob& content, std::optional<uint32_t> size = {}) {
    const auto signatureSize = static_cast<uint32_t>(16 + content.size());
    return Join(EFI_SIGNATURE_LIST{{}, size.value_or(28 + signatureSize), 0, signatureSize},
                EFI_GUID{}, content);
  }

  void InstallEsrt() {
    ASSERT_OK(bed.tables.InstallConfigurationTable(&EFI_SYSTEM_RESOURCE_TABLE_GUID, esrt.data()));
  }

  const Blob certificate = Blob(785, 0xCE);
  Blob esrt = Join(EFI_SYSTEM_RESOURCE_TABLE{2, 2, 1}, Blob(40),
                   "12b99262-648c-4365-bafd-eb869fb7eb47"_guid, Blob(24));
  Settings settings;
};

TEST_F(GateTest, TheFirmwareClassSelectsTheSubstitute) {
  ASSERT_OK(machine.Start(settings));
  InstallEsrt();
  esrt[0] = 1;
  EXPECT_EQ(machine.FirstLogo(), CustomLogo);
  esrt[0] = 2;
  EXPECT_EQ(machine.FirstLogo(), SubstituteLogo);
}

TEST_F(GateTest, TheCertificateSelectsTheSubstituteUnlessItsListIsMalformed) {
  ASSERT_OK(machine.Start(settings));
  const Blob list = List(certificate);
  for (const Blob& database :
       {List(Blob(785)), Blob(list.begin(), list.end() - 1), List(certificate, 828),
        List(certificate, UINT32_MAX), Join(List({}, 0), list), Blob(27)}) {
    bed.variables.Set(u"dbDefault", EFI_GLOBAL_VARIABLE, database);
    EXPECT_EQ(machine.FirstLogo(), CustomLogo);
  }
  bed.variables.Set(u"dbDefault", EFI_GLOBAL_VARIABLE, Join(List(Blob(33)), List(Blob(785)), list));
  EXPECT_EQ(machine.FirstLogo(), SubstituteLogo);
}

TEST_F(GateTest, TheCertificateMayLieInTheFirmwareAndNeedsTheHashService) {
  machine.AddFile(SecureFlashCertFile, List(certificate));
  ASSERT_OK(machine.Start(settings));
  EXPECT_EQ(machine.FirstLogo(), SubstituteLogo);
  bed.protocols.Remove(EFI_HASH2_PROTOCOL::Guid);
  EXPECT_EQ(machine.FirstLogo(), SmallPanelLogo) << "no custom logo after a substitution";
}

TEST_F(GateTest, CanBeSwitchedOff) {
  settings.gate.enabled = false;
  ASSERT_OK(machine.Start(settings));
  InstallEsrt();
  EXPECT_EQ(machine.FirstLogo(), CustomLogo);
}

TEST_F(GateTest, CanSubstituteTheOtherLogo) {
  settings.gate.substitutesMainLogo = false;
  settings.OemBadging = KeepDefaultTables;
  ASSERT_OK(machine.Start(settings));
  InstallEsrt();
  EXPECT_EQ(machine.FirstLogo(), std::nullopt);
  EXPECT_EQ(machine.FirstLogo(LogoType::Type1),
            (Logo{SubstituteLogo.file, ImageFormat::Jpeg, LogoAttribute::Center}));
}

TEST(LogoFailureTest, LackOfMemoryCostsAtMostTheLogo) {
  EXPECT_GT(SweepAllocationFailures([](TestBed& bed, const auto& arm) {
              LogoMachine machine{bed};
              machine.SetCustomLogo();
              arm();
              if (Failed(machine.Start()))
                return;
              const LeakCheck leaks;
              const auto logo = machine.FirstLogo();
              EXPECT_TRUE(!logo || logo == CustomLogo || logo == SmallPanelLogo);
              EXPECT_EQ(machine.systemPartition.OpenFiles(), 0u);
              EXPECT_TRUE(bed.variables.writes.empty());
            }),
            5u);
}

}  // namespace
}  // namespace qyx::test
