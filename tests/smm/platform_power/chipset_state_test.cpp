#include <numeric>

#include "tests/smm/platform_power/power_fixture.h"

namespace qyx::platform_power {
namespace {

using Entry = board::BootScriptRecorder::Entry;

EFI_STATUS EFIAPI StartWithApicId(EFI_AP_PROCEDURE procedure, size_t cpu, void* argument) {
  const ScopedValue id{test::Bed().hardware.cpuid[{1, 0}].ebx, static_cast<uint32_t>(cpu << 24)};
  return test::Bed().smm.SmmStartupThisAp(procedure, cpu, argument);
}

class S3State : public PowerTest {
 protected:
  static constexpr PciFunction Bridge{0, 28, 0};
  static constexpr PciFunction Gpu{3, 0, 0};
  static constexpr uint32_t AhciBase = 0xFE400000;

  // Registers without a model, holding a pattern.
  std::span<uint8_t> Add(BusSpace space, uint64_t address, size_t size) {
    const std::span<uint8_t> cells = bed.hardware.Map(space, address, size);
    std::iota(cells.begin(), cells.end(), 1);
    return cells;
  }
  std::span<uint8_t> Add(PciFunction function) {
    return Add(BusSpace::Memory, function.Base(), 4 * KiB);
  }

  const board::BootScriptRecorder& Script() {
    return *bed.AsSmmImage(FindImageState<board::BootScriptRecorder>);
  }

  // Gives each of the four processors MSRs of its own, and APIC ids 0 to 3.
  void ModelProcessors() {
    bed.hardware.cpuid[{1, 0}].ecx |= Bit(25);
    bed.tables.smm.SmmStartupThisAp = StartWithApicId;
    bed.hardware.Intercept([this](BusAccess& access) {
      if (access.space != BusSpace::Msr || access.address == 0x17D)
        return false;
      uint64_t& msr = msrs[bed.hardware.currentCpu][access.address];
      access.value = msr = access.IsWrite() ? access.value : msr;
      return true;
    });
  }

  ChipsetStateSettings& lists = settings.chipsetState;
  std::array<std::map<uint64_t, uint64_t>, 4> msrs;
};

TEST_F(S3State, AsShippedOnlyTheKeyboardControllerIsKept) {
  Boot();
  devices.keyboard.commandByte = 0x65;
  bed.RaiseSmi(StateRestoreSwSmi);
  EXPECT_EQ(devices.keyboard.commandByte, 0x65);
  bed.RaiseSmi(AcpiEnableSwSmi);
  devices.keyboard = {};
  bed.RaiseSmi(StateRestoreSwSmi);
  EXPECT_EQ(devices.keyboard.commandByte, 0x65);
  EXPECT_THAT(Script().Entries(), IsEmpty());
  EXPECT_EQ(std::ranges::count(bed.hardware.trace, BusSpace::Msr, &BusAccess::space), 0);
}

TEST_F(S3State, EveryProcessorGetsItsOwnMsrsBack) {
  static constexpr uint16_t Listed[] = {0x199, 0x13C, 0x1A2};
  lists.msrs = Listed;
  ModelProcessors();
  Boot();
  const auto fill = [&](uint64_t plain, uint64_t aes, uint64_t target) {
    for (uint64_t cpu = 0; cpu < msrs.size(); ++cpu) {
      // Only processor 1 may set its temperature target.
      msrs[cpu] = {
          {0x199, plain + cpu}, {0x13C, aes}, {0x1A2, target}, {0xCE, cpu == 1 ? Bit(30) : 0}};
    }
  };
  const auto column = [&](uint32_t msr) {
    return std::array{msrs[0][msr], msrs[1][msr], msrs[2][msr], msrs[3][msr]};
  };

  fill(10, 1, 7);
  bed.RaiseSmi(StateRestoreSwSmi);
  EXPECT_THAT(column(0x199), ElementsAre(10, 11, 12, 13));
  bed.RaiseSmi(AcpiEnableSwSmi);

  fill(90, 0, 0);
  bed.RaiseSmi(StateRestoreSwSmi);
  EXPECT_THAT(column(0x199), ElementsAre(10, 11, 12, 13));
  EXPECT_THAT(column(0x13C), ElementsAre(1, 0, 1, 0));
  EXPECT_THAT(column(0x1A2), ElementsAre(0, 7, 0, 0));

  fill(90, 3, 0);
  bed.RaiseSmi(StateRestoreSwSmi);
  EXPECT_THAT(column(0x13C), ElementsAre(3, 3, 3, 3));

  fill(90, 0, 0);
  bed.hardware.cpuid[{1, 0}].ecx = 0;
  bed.RaiseSmi(StateRestoreSwSmi);
  EXPECT_THAT(column(0x13C), ElementsAre(0, 0, 0, 0));
}

TEST_F(S3State, AProcessorThatNeverAnswersIsNotWaitedFor) {
  Boot();
  bed.tables.smm.SmmStartupThisAp = [](EFI_AP_PROCEDURE, size_t, void*)
                                        EFIAPI { return EFI_SUCCESS; };
  bed.RaiseSmi(AcpiEnableSwSmi);
  EXPECT_TRUE(devices.ec.acpiMode);
}

TEST_F(S3State, TheReplayBringsBackEveryListedRegister) {
  static constexpr uint8_t BridgeOffsets[] = {0x18};
  static constexpr PciDumpDevice Devices[] = {
      {Bridge, BridgeOffsets}, {{0, 0, 0}, {}, Bridge}, {{0, 9, 0}}};
  static constexpr uint8_t PmOffsets[] = {0x7C, 0x7D};
  static constexpr uint32_t Offset8[] = {8};
  static constexpr uint32_t XhciRegister[] = {0xA0080};
  static constexpr uint32_t SpiOffsets[] = {0x04, 0x50, 0xC4};
  lists = {.hSeries = {Devices, Offset8},
           .pmOffsets = PmOffsets,
           .dmiOffsets = Offset8,
           .pciExpressOffsets = XhciRegister,
           .audioOffsets = Offset8,
           .spiOffsets = SpiOffsets,
           .saveElcr = true};
  UseHSeries();
  const auto bridge = Add(Bridge);
  bridge[0x19] = Gpu.bus;
  std::ranges::fill(Add({0, 9, 0}), 0xFF);
  Add(PchSata);
  PchSata.Config32(0x24).Write(AhciBase);
  const auto spi = Add(BusSpace::Memory, board::Pch::SpiBar, 0x100);
  std::ranges::fill(spi, 0x80);
  const std::array saved{bridge.subspan(0x18, 4),
                         Add(Gpu).first(256),
                         Add(BusSpace::Port, 0x4D0, 2),
                         Add(BusSpace::Memory, AhciBase + 8, 4),
                         Add(BusSpace::Memory, 0xFEDA0008, 4),
                         Add({0, 31, 3}).subspan(8, 4),
                         spi.subspan(0x50, 4)};
  devices.power.gpeEnable = 0xA55A;
  devices.xhci.config.Set(0x80, 0x12345678U);
  Boot();
  bed.RaiseSmi(AcpiEnableSwSmi);
  ASSERT_EQ(Script().Entries().size(), 2 + 1 + 64 + 2 + 4 + 3U);
  EXPECT_EQ(Script().Entries()[3].address, Gpu.Base() + 0xFC);

  std::vector<Blob> before;
  for (const auto& cells : saved) {
    before.push_back(test::BlobOf(cells));
    std::ranges::fill(cells, 0);
  }
  devices.Reset();
  Script().Replay();
  for (size_t index = 0; index < saved.size(); ++index)
    EXPECT_EQ(test::BlobOf(saved[index]), before[index]) << index;
  EXPECT_EQ(devices.power.gpeEnable, 0xA55AU);
  EXPECT_EQ(devices.xhci.config.Get<uint32_t>(0x80), 0x12345678U);
  EXPECT_EQ(test::RecordAt<uint32_t>(spi, 0x04), 0x80808084);
  EXPECT_EQ(test::RecordAt<uint32_t>(spi, 0xC4), 0xC0808080);
}

TEST_F(S3State, TheOptionalStepsRecordTheirSequences) {
  static constexpr uint32_t Offset8[] = {8};
  lists = {.dmiOffsets = Offset8,  // Not for the LP series.
           .savePeg = true,
           .initializeInterruptControllers = true,
           .initializeLegacyDma = true};
  Stored(SaSetupVariable)[57] = 3;
  Add({0, 1, 0});
  Boot();
  bed.RaiseSmi(AcpiEnableSwSmi);

  const auto entries = Script().Entries();
  ASSERT_EQ(entries.size(), 9 + 10 + 13U);
  EXPECT_EQ(entries[0], (Entry{BusSpace::Memory, 1, 0xC0008DFC, 0xFD, 0xFF}));
  EXPECT_EQ(entries[7], (Entry{BusSpace::Memory, 1, 0xC0008FEA, 0xEB, 0xFF}));
  EXPECT_EQ(entries[8], (Entry{BusSpace::Memory, 1, 0xC0008FEB, 0x00, 0xEC}));
  std::vector<uint64_t> portsAndValues;
  for (const Entry& entry : entries.subspan(9))
    portsAndValues.push_back(entry.address << 8 | entry.set);
  EXPECT_THAT(portsAndValues, testing::ElementsAreArray(
                                  {0xA011, 0xA170, 0xA102, 0xA101, 0xA100, 0x2011, 0x2108, 0x2104,
                                   0x2101, 0x2100, 0x0800, 0xD000, 0x0840, 0xD040, 0x0841, 0xD041,
                                   0x0842, 0xD042, 0x0843, 0xD043, 0xD6C0, 0xD200, 0xD400}));
}

TEST_F(S3State, ABarThatIsUnassignedOrInSmramIsLeftOut) {
  static constexpr uint32_t Offset8[] = {8};
  lists = {.hSeries = {.ahciOffsets = Offset8}, .dmiOffsets = Offset8, .spiOffsets = Offset8};
  UseHSeries();
  Add(PchSata);
  Boot();
  for (const uint32_t bar : {0U, UINT32_MAX, test::AddressOf(test::FakeMemory::Smram())}) {
    PchSata.Config32(0x24).Write(bar);
    devices.hostBridge.config.Set(0x68, bar | 1);
    devices.pch.spi.Set(pci::Bar0, bar);
    bed.RaiseSmi(AcpiEnableSwSmi);
  }
  EXPECT_THAT(Script().Entries(), IsEmpty());
}

TEST_F(S3State, TheGpuShowsItsHiddenFunctionWhileTheOemsDevicesAreSaved) {
  static constexpr uint32_t FunctionControl[] = {Gpu.Offset() + 0x488};
  static constexpr uint8_t Offset4[] = {4};
  static constexpr PciDumpDevice OemDevices[] = {{Gpu, Offset4}};
  lists = {.pciExpressOffsets = FunctionControl,
           .oemPciDevices = [](std::span<const PciDumpDevice>& devices) {
             devices = OemDevices;
             return EFI_MEDIA_CHANGED;
           }};
  settings.hybridGraphics = true;
  bed.smmProtocols.Install(graphics);
  Store(HybridGraphicsVariable, HybridGraphicsRecord{.discreteBus = Gpu.bus});
  Add(Gpu);
  Boot();
  for (const uint32_t control : {0x00000001, 0x02000001}) {
    Gpu.Config32(0x488).Write(control);
    bed.RaiseSmi(AcpiEnableSwSmi);
    EXPECT_EQ(Script().Entries().back().set, 0x02000001U);
    EXPECT_EQ(Gpu.Config32(0x488).Read(), control);
  }
  EXPECT_EQ(Script().Entries().front().address, Gpu.Base() + 4);
}

}  // namespace
}  // namespace qyx::platform_power
