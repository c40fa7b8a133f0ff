// Commands 0x10 to 0x21: asking about the flash, reading and writing it, and the top swap.
#include "include/firmware_info.h"
#include "include/flash_map_hob.h"
#include "include/setup_variable.h"
#include "tests/flashsmi/tool_fixture.h"

namespace qyx::test {
namespace {

using FlashCommands = ToolTest;

constexpr uint64_t Sector = layout::RomMapType12.base;

TEST_F(FlashCommands, TellThePowerAndTheModel) {
  settings.oemVendorId = 0x1234;
  Load();
  bed.devices.ec.SetAcPresent(false);
  bed.devices.ec.SetBattery(250, 1000);
  EXPECT_EQ(Call(Command::GetVersion, {.rcx = 0xAAAAAAAA, .rdi = Put(0, VersionRecord{})}), 0x0100);
  EXPECT_EQ(reply.rcx, 0xAAAA2007);
  EXPECT_EQ(BytesIn(0, 13), BlobOf(PowerRecord{0, 25, 30, 0, 0, 0x1234}));
  EXPECT_EQ(Call(Command::GetVersion, {.rdi = At(0)}), 0x90EF);

  const auto ask = [&](uint32_t size) {
    return Call(Command::GetPlatformInfo,
                {.rsi = Put(0x200, ExtendedInfoHeader{.sizeOrCount = size}), .rdi = At(0)});
  };
  Blob& setup = bed.variables.Find(u"Setup", SetupVariableGuid)->data;
  setup[238] = 0;
  EXPECT_EQ(ask(12 + 45), 0x0200);
  EXPECT_EQ(ViewOf(Get<ModelRecord>(0).name.data()), u"Qyx Virtual Board");
  EXPECT_EQ(ViewOf(Get<ModelRecord>(0).version.data()), u"ABCD41WW");
  EXPECT_EQ(BytesIn(0x200, 57), Join(std::string_view{"$EXTINFO"}, uint32_t{1}, uint8_t{2},
                                     uint32_t{40}, std::to_array(u"03/15/2024 09:30:00")));
  setup[238] = 1;
  for (const uint32_t size : {13, 16, 12 + 44}) {
    Put(0x20C, Blob(45, 0xEE));
    EXPECT_EQ(ask(size), 0x8002);
    EXPECT_EQ(BytesIn(0x200, 57), Join(std::string_view{"$EXTINFO"}, uint32_t{45}, Blob(45, 0xEE)));
  }
  EXPECT_EQ(ask(12), 0x80EF);
  LoadFlash(layout::FirmwareInfo.base, Blob(layout::FirmwareInfo.size, 0xFF));
  EXPECT_EQ(ask(100), 0x9121);
}

TEST_F(FlashCommands, TellTheRomMaps) {
  Load();
  for (int call = 0; call < 2; ++call) {
    EXPECT_EQ(Call(Command::GetRomMaps, {.rsi = At(0x200), .rdi = At(0)}), 0x1200);
    EXPECT_EQ(Get<ProtectRomMap>(0)[5], (ProtectRomRow{0, 0xFFD60000, 0xC0000}));
    EXPECT_TRUE(Get<ProtectRomMap>(0)[6].IsEnd());
    EXPECT_EQ(Get<PrivateRomMap>(0x200)[5], (PrivateRomRow{0xFF4D2000, 0x1000}));
    EXPECT_TRUE(Get<PrivateRomMap>(0x200)[9].IsEnd());
  }
  PrivateRomMap nearlyFull{};
  ProtectRomMap unused{};
  EXPECT_STATUS(oem->AdjustRomMaps(unused, 1, nearlyFull, 38), EFI_MEDIA_CHANGED);
  EXPECT_TRUE(nearlyFull[39].IsEnd());

  EXPECT_EQ(Call(Command::GetWholeBiosRomMap, {.rdi = At(0)}), 0x1E00);
  using Row = WholeBiosRomRow;
  EXPECT_THAT((Get<std::array<Row, 8>>(0)),
              ElementsAre(Row{3, 0xFF592000, 0x56E000}, Row{1, 0xFFC80000, 0x80000},
                          Row{10, 0xFF591000, 0x1000}, Row{12, 0xFFD00000, 0x60000},
                          Row{10, 0xFF591000, 0x1000}, Row{0, 0xFFD60000, 0xC0000},
                          Row{6, 0xFF430000, 0x70000}, Row{0xFF}));
}

TEST_F(FlashCommands, FallBackOnTheHandOffBlocksAndKeepFailuresWithoutTheChipset) {
  Load();
  bed.smmProtocols.Remove(FlashChipsetServicesProtocol::Guid);
  EXPECT_EQ(Call(Command::GetRomMaps, {.rsi = At(0x200), .rdi = At(0)}), 0x1200);
  EXPECT_EQ(Get<ProtectRomMap>(0)[1], (ProtectRomRow{2, 0xFF430000, 0x2E000}));
  EXPECT_TRUE(Get<ProtectRomMap>(0)[6].IsEnd());
  EXPECT_TRUE(Get<PrivateRomMap>(0x200)[0].IsEnd());
  cells.faults.failingPrograms = 100;
  EXPECT_EQ(WriteFlash(Sector), 0x9520);

  // A driver that runs only the chipset's handler still has the maps checked.
  Call(Command::GetBuffers, {.rsi = At(0), .rdi = AddressOf(FakeMemory::Smram())});
  bed.RunInSmi(
      [&] { EXPECT_EQ(tool->ExecuteCommandRange(Command::GetRomMaps, 0x40, 0x40), 0x802Bu); });
}

TEST_F(FlashCommands, EndTheProtectedMapAtAHandOffBlockTooShortToHoldItsSize) {
  bed.tables.AddGuidHob(FlashMapHob::Guid,
                        FlashMapHob{.type = 0x10, .address = 0xFFC80000, .size = 0x80000});
  bed.tables.AddGuidHob(FlashMapHob::Guid, Blob(offsetof(FlashMapHob, size), 0x11));
  Load();
  bed.smmProtocols.Remove(FlashChipsetServicesProtocol::Guid);
  EXPECT_EQ(Call(Command::GetRomMaps, {.rsi = At(0x200), .rdi = At(0)}), 0x1200);
  EXPECT_EQ(Get<ProtectRomMap>(0)[0], (ProtectRomRow{1, 0xFFC80000, 0x80000}));
  EXPECT_TRUE(Get<ProtectRomMap>(0)[1].IsEnd()) << "nor the board's blocks behind it";
}

TEST_F(FlashCommands, DescribeThePartInBlocksThatTheToolKnows) {
  Load();
  static uint8_t sizeCode;
  bed.smmProtocols.Find<FlashAccessProtocol>()->GetFlashInfo = [](FlashAccessProtocol*,
                                                                  FlashDeviceContext* part) EFIAPI {
    *part = {.deviceId = 7, .sizeCode = sizeCode, .blockSize = 256, .blockCount = 192};
    return EFI_SUCCESS;
  };
  const std::tuple<std::array<char, 3>, uint8_t, FlashBlockMap, uint32_t> cases[] = {
      {{'3', '0', '0'}, 0xFF, {16, 3072}, 12 * MiB},
      {{'2', '1', '5'}, 0xFF, {256, 192}, 12 * MiB},
      {{'2', '1', '4'}, 8, {256, 200}, 16 * MiB},
      // The flag tells of the tool that introduced itself last.
      {{'3', '0', '0'}, 0xFF, {16, 3072}, 12 * MiB}};
  for (const auto& [version, code, blocks, total] : cases) {
    sizeCode = code;
    Call(Command::GetVersion, {.rdi = Put(0, VersionRecord{.toolVersion = version})});
    EXPECT_EQ(Call(Command::GetFlashPartInfo, {.rsi = At(0x100), .rdi = At(0)}), 0x1300);
    EXPECT_EQ(BytesIn(0, 72),
              BlobOf(FlashPartInfo{.sizeCode = 0xFF, .deviceId = 7, .totalSize = total}));
    EXPECT_EQ(BytesIn(0x100, 6), BlobOf(blocks));
  }
}

TEST_F(FlashCommands, RetryWritesAndKeepToTheWindowOnceRestricted) {
  settings.writeWindowSize = 0x2000;
  Load();
  auto* access = bed.smmProtocols.Find<FlashAccessProtocol>();
  // A service that tells how far it got must not shorten the next step.
  static decltype(access->Erase) erase;
  erase =
      std::exchange(access->Erase, [](FlashAccessProtocol* self, size_t at, size_t* size) EFIAPI {
        const EFI_STATUS status = erase(self, at, size);
        *size = 0;
        return status;
      });
  cells.faults = {.failingErases = 99, .failingPrograms = 99};
  EXPECT_EQ(WriteFlash(Sector, 0x22), 0x1500);
  EXPECT_EQ(cells.eraseCount, 199u);
  EXPECT_EQ(*access->AccessEnable, 1);

  bed.devices.ec.idle = true;
  bed.devices.pch.flashAccessPcr = UINT32_MAX;
  EXPECT_EQ(Call(Command::ReadFlash, {.rcx = 0x1001, .rsi = At(0x2000), .rdi = Sector}), 0x1400);
  EXPECT_EQ(BytesIn(0x2000, 0x1002), Join(Blob(0x1000, 0x22), Blob{0xFF, 0}));
  EXPECT_FALSE(bed.devices.ec.idle);
  EXPECT_NE(bed.devices.pch.flashAccessPcr, UINT32_MAX);
  access->Read = [](FlashAccessProtocol*, size_t, size_t, size_t*, void*)
                     EFIAPI { return EFI_DEVICE_ERROR; };
  EXPECT_EQ(Call(Command::ReadFlash, {.rcx = 1, .rsi = At(0), .rdi = Sector}), 0x9420);

  for (int call = 0; call < 2; ++call)
    EXPECT_EQ(Call(Command::SecureFlash, {.rcx = SecureFlashRestrictWrites}), 0x4800);
  EXPECT_EQ(WriteFlash(layout::WriteWindow.base + 0x1000), 0x1500);
  EXPECT_EQ(WriteFlash(layout::WriteWindow.base + 0x1000, 0, 0x2000), 0x9520);
  EXPECT_EQ(WriteFlash(layout::WriteWindow.base - 0x1000), 0x9520);
  EXPECT_EQ(Finish(FinishMode::Partial), 0x1600);
  EXPECT_EQ(*access->AccessEnable, 0);
}

class TopSwap : public ToolTest {
 protected:
  struct Step {
    uint8_t number;
    bool swapped;
    std::optional<uint32_t> progress;
  };

  void Run(UpdateProgressMode numbering, const Blob& ranges, std::initializer_list<Step> steps) {
    settings.topSwap = {true, numbering, {0xFFF00000, MiB}, {0xFFE00000, MiB}, {0xFFD00000, MiB}};
    Load();
    const auto& swap = StandIn<board::TopSwap>();
    LoadFlash(layout::UpdateMarker.base, BlobOf(UpdateMarker));
    Call(Command::BootBlockHook, {.rcx = 0x10});
    EXPECT_FALSE(Exists(UpdateProgressVariable)) << "before the layout was reported";

    Call(Command::GetPlatformInfo,
         {.rsi = Put(0, ExtendedInfoHeader{.sizeOrCount = 200}), .rdi = At(0x200)});
    EXPECT_EQ(Get<ExtendedInfoHeader>(0).sizeOrCount, 2u);
    EXPECT_EQ(BytesIn(57, 5 + ranges.size()), Join(uint8_t{4}, uint32_t(ranges.size()), ranges));
    EXPECT_EQ(FlashAt(layout::UpdateMarker.base, 16), Blob(16, 0xFF));
    for (const Step& step : steps) {
      SCOPED_TRACE(int{step.number});
      EXPECT_EQ(Call(Command::BootBlockHook, {.rcx = step.number}), 0x1F00);
      EXPECT_EQ(swap.isSwapped, step.swapped);
      EXPECT_TRUE(swap.isLocked);
      EXPECT_EQ(bed.variables.Get<uint32_t>(u"UpdateProgress", UpdateProgressVariable.vendor),
                step.progress);
    }
  }

  const Blob activeAndSecond = Join(SwapRange{SwapRange::Kind::Active, 0xFFF00000, MiB, 0xF00000},
                                    SwapRange{SwapRange::Kind::Second, 0xFFD00000, MiB, 0xD00000});
};

TEST_F(TopSwap, StandardNumbering) {
  Run(UpdateProgressMode::Standard,
      Join(uint32_t{3}, SwapRange{SwapRange::Kind::Backup, 0xFFE00000, MiB, 0xE00000},
           activeAndSecond),
      {{0x10, false, 1},
       {0x11, false, 1},
       {0x12, true, 2},
       {0x13, false, 2},
       {0x14, false, 3},
       {0x15, false, {}},
       {0x12, true, 2},
       {0, false, {}}});
}

TEST_F(TopSwap, ExtendedNumbering) {
  Run(UpdateProgressMode::Extended, Join(uint32_t{2}, activeAndSecond),
      {{0x10, true, 2},
       {0, false, {}},
       {0x10, true, 2},
       {0x11, false, 2},
       {0x12, false, 3},
       {0x13, false, 4},
       {0, false, 4}});
}

TEST_F(FlashCommands, HandTheEmbeddedControllerToTheOem) {
  EcOem hooks;
  oem = &hooks;
  Load();
  EXPECT_EQ(Call(Command::WriteEc, {.rcx = 1, .rsi = At(0)}), 0xA024);
  EXPECT_EQ(Call(Command::WriteEc, {.rcx = 1, .rsi = At(0), .rdi = 16}), 0xA020);
  EXPECT_THAT(hooks.activities, ElementsAre(EcActivity::Idle, EcActivity::Running));
  EXPECT_THAT(Resets(), IsEmpty());

  hooks.answer = EFI_UNSUPPORTED;
  EXPECT_EQ(Call(Command::WriteEc, {.rcx = 1, .rsi = At(0), .rdi = 16}), 0x2000);
  EXPECT_THAT(Resets(), ElementsAre(0x0E));
  EXPECT_EQ(Call(Command::WriteEc, {.rcx = 5, .rsi = At(0), .rdi = 16}), 0x2000);
  EXPECT_THAT(bed.hardware.WritesToPort(0x1804), ElementsAre(0x1C00, 0x3C00));

  EXPECT_EQ(Call(Command::GetEcPartInfo, {.rsi = At(0)}), 0xA102);
  EXPECT_EQ(Call(Command::GetEcPartInfo, {.rsi = At(buffer.size() - 51)}), 0xA12B);
  EXPECT_EQ(Call(Command::GetEcPartInfo, {.rsi = Put(0, EcPartRecord{})}), 0x2100);
  EXPECT_EQ(reply.rcx, 0xFFu);
  EXPECT_EQ(Get<EcPartRecord>(0).partCode, 9u);

  EXPECT_EQ(Call(Command::GetWholeBiosRomMap, {.rdi = At(0)}), 0x9E22);
  EXPECT_TRUE(Get<WholeBiosRomRow>(7 * 13).IsEnd());
}

}  // namespace
}  // namespace qyx::test
