#include "library/spi_flash/spi_flash.h"

#include <gmock/gmock.h>

#include "board/services/pch_spi.h"
#include "include/pcd_tokens.h"
#include "library/spi_flash/descriptor.h"
#include "tests/support/expect.h"
#include "tests/support/fake_bios_guard.h"
#include "tests/support/flash_images.h"

namespace qyx::test {
namespace {

constexpr uint64_t Bios = 0xFF400000;
constexpr uint64_t FlashEnd = uint64_t{1} << 32;

class SpiFlash : public BedTest {
 protected:
  SpiFlash() { bed.pcds.Set(FlashBasePcd, 0); }

  // The service comes second, as the dispatcher may have it.
  EFI_STATUS Start(const SpiFlashSettings& settings = {}) {
    TRY(SpiLibConstructor(settings));
    return StartOnce<board::PchSpi>(bed.devices.flash);
  }

  board::SpiFlash& part = bed.devices.flash.spi;
  board::NorFlash& cells = bed.devices.flash.cells;
  size_t written = 0;
};

TEST_F(SpiFlash, ReadsTheLayoutFromTheDescriptor) {
  part.componentCount = 2;
  part.densities = 0x55;
  part.regions[3] = 0x1001'1000;
  part.regions[8] = 0x1002'1002;
  part.regionAccess = 0x0A0B;
  ASSERT_OK(Start({.accessMode = FlashAccessMode::DescriptorBase}));

  EXPECT_EQ(Must(SpiGetTotalFlashSize()), 32 * MiB);
  EXPECT_EQ(SpiGetFlashBase(), 0xFE400000);
  EXPECT_EQ(bed.pcds.Get(FlashBasePcd), 0xFE400000);
  const SpiRegionEntry expected[] = {{0, 0, 0x1000, 0},         {1, 0x400000, 0xC00000, 1},
                                     {2, 0x1000, 0x3FF000, 0},  {3, 0x1000000, 0x2000, 1},
                                     {8, 0x1002000, 0x1000, 1}, {0xFF, 0, 0, 0}};
  EXPECT_EQ(BlobOf(std::span{SpiGetRegionTable()}.first(6)), BlobOf(expected));

  SpiRegionEntry twoRows[2];
  EXPECT_OK(SpiBuildRegionTable(twoRows));
  EXPECT_EQ(BlobOf(twoRows), Join(expected[0], expected[5]));

  // Addresses now count from the descriptor's base.
  EXPECT_OK(SpiFlashWrite(0xFE400000, Blob{0x5A}, written, 0));
  EXPECT_EQ(cells.Read(0x400000), 0x5A);
}

TEST_F(SpiFlash, InSmmNoRegisterIsReachedThroughABarInSmram) {
  const std::span<uint8_t> smram = FakeMemory::Smram();
  const uint32_t inSmram = static_cast<uint32_t>(AddressOf(smram.data()) + 4 * KiB);
  std::ranges::fill(smram.subspan(4 * KiB, 4 * KiB), 0x5A);
  const auto readEverything = [] {
    SpiRegionEntry table[3];
    return std::array{SpiReadDescriptor(DescriptorSection::Map, 4).Status(),
                      SpiGetComponentCount().Status(), SpiGetTotalFlashSize().Status(),
                      SpiReadBiosRegionOffset().Status(), SpiBuildRegionTable(table)};
  };
  const auto allAre = [](EFI_STATUS expected) { return testing::Each(expected); };

  bed.devices.pch.spi.Set(pci::Bar0, inSmram);
  EXPECT_THAT(bed.AsSmmImage(readEverything), allAre(EFI_ACCESS_DENIED));
  EXPECT_STATUS(bed.AsSmmImage([&] { return Start(); }), EFI_ACCESS_DENIED);
  // Outside SMM the registers are no more privileged than the code that moved them.
  bed.devices.pch.spi.Set(pci::Bar0, board::Pch::SpiBar);
  EXPECT_THAT(readEverything(), allAre(EFI_SUCCESS));

  // The check that lets the controller's own registers through still holds once SMM is locked.
  EXPECT_THAT(bed.AsSmmImage(readEverything), allAre(EFI_SUCCESS));
  bed.LockSmm();
  EXPECT_THAT(bed.RunInSmi(readEverything), allAre(EFI_SUCCESS));
  bed.devices.pch.spi.Set(pci::Bar0, inSmram);
  EXPECT_THAT(bed.RunInSmi(readEverything), allAre(EFI_ACCESS_DENIED));
  EXPECT_TRUE(std::ranges::all_of(smram.subspan(4 * KiB, 4 * KiB),
                                  [](uint8_t byte) { return byte == 0x5A; }));
}

TEST_F(SpiFlash, LockedSmmThatNeverReadTheDescriptorReadsNothing) {
  bed.LockSmm();
  EXPECT_STATUS(bed.RunInSmi(SpiGetComponentCount), EFI_ACCESS_DENIED);
}

TEST_F(SpiFlash, MarksItsWindowForTheRuntime) {
  ASSERT_OK(bed.tables.AddMemorySpace(EfiGcdMemoryTypeMemoryMappedIo, Bios, 12 * MiB,
                                      EFI_MEMORY_UC | EFI_MEMORY_RUNTIME));
  ASSERT_OK(Start());
  EXPECT_NE(bed.tables.memorySpace[Bios].Attributes & EFI_MEMORY_RUNTIME, 0U);
}

TEST_F(SpiFlash, WritesInChunksAndStopsAtTheFirstThatFails) {
  ASSERT_OK(Start());
  Blob data(10'000);
  std::ranges::generate(data, [next = 0]() mutable { return next++ % 251; });
  ASSERT_OK(SpiFlashWrite(Bios, data, written, Bios));
  EXPECT_EQ(FlashAt(Bios, data.size()), data);
  EXPECT_EQ(cells.programCount, 3U);

  ASSERT_OK(SpiFlashErase(Bios, 0x3000));
  cells.faults.wornOffset = 0x401000;
  EXPECT_STATUS(SpiFlashWrite(Bios, data, written, Bios), EFI_DEVICE_ERROR);
  EXPECT_EQ(written, 4096U);
  EXPECT_EQ(FlashAt(Bios + 0x2000, 16), Blob(16, 0xFF));
  EXPECT_STATUS(SpiFlashErase(Bios, 0x3000), EFI_DEVICE_ERROR);
}

TEST_F(SpiFlash, RefusesWholeWhatReachesBeyondTheFlash) {
  ASSERT_OK(SpiLibConstructor());
  EXPECT_STATUS(SpiFlashErase(Bios, 0x1000), EFI_UNSUPPORTED) << "no service yet";
  ASSERT_OK(Start());
  for (const uint64_t address : {uint64_t{0xFEFFF000}, FlashEnd - 0x1000, FlashEnd}) {
    EXPECT_STATUS(SpiFlashErase(address, 0x2000), EFI_INVALID_PARAMETER);
    EXPECT_STATUS(SpiFlashWrite(address, Blob(0x2000), written, 0), EFI_INVALID_PARAMETER);
  }
  EXPECT_STATUS(SpiFlashErase(Bios, SIZE_MAX - 0xFFF), EFI_INVALID_PARAMETER);
  EXPECT_EQ(cells.eraseCount + cells.programCount, 0U);
  EXPECT_OK(SpiFlashErase(0xFF000000, 16 * MiB));
}

TEST_F(SpiFlash, InSmmTheBiosRegionGoesThroughBiosGuard) {
  FakeBiosGuard guard;
  ASSERT_OK(bed.LoadSmm([&] { return Start(); }));
  bed.smmProtocols.Install<BiosGuardProtocol>(guard);
  bed.LockSmm();
  bed.ExitBootServices();

  bed.RunInSmi([&] {
    EXPECT_OK(SpiFlashErase(Bios, 0x1800));
    EXPECT_OK(SpiFlashWrite(Bios, Blob(0x10001), written, Bios));
    EXPECT_OK(SpiFlashErase(Bios - 0x1000, 0x1000));
    // The region's last byte is guarded as the rest of it is.
    EXPECT_OK(SpiFlashErase(FlashEnd - 1, 1));
    EXPECT_EQ(guard.Calls(),
              "erase 400000, erase 401000, execute; "
              "write 400000+10000, execute; write 410000+1, execute; "
              "erase ffffff, execute; ");
    EXPECT_EQ(cells.eraseCount, 1U);

    guard.result = EFI_WRITE_PROTECTED;
    EXPECT_STATUS(SpiFlashErase(Bios, 0x1000), EFI_WRITE_PROTECTED);
    EXPECT_STATUS(SpiFlashWrite(Bios, Blob(0x10001), written, Bios), EFI_WRITE_PROTECTED);
  });
}

TEST_F(SpiFlash, TakesItsParametersFromSfdp) {
  ASSERT_OK(Start());
  SpiPartConfig config{.flags = 0x33};
  ASSERT_OK(SpiReadSfdp(config));
  EXPECT_EQ(config.size, 16 * MiB);
  EXPECT_EQ(config.commands[1], 0x20);
  EXPECT_EQ(config.flags, 0x438U);

  part.SetBasicParameter(1, 0xD709);
  part.SetBasicParameter(2, 0x80000022);
  ASSERT_OK(SpiReadSfdp(config));
  EXPECT_EQ(config.size, 0x80000000);
  EXPECT_EQ(config.flags, 0x30U);

  const auto sound = part.sfdp;
  const std::pair<size_t, uint8_t> faults[] = {{0, 'X'},     {11, 1},      {0x30, 0x03},
                                               {0x31, 0xFF}, {0x34, 0x23}, {0x34, 2}};
  for (const auto& [offset, value] : faults) {
    part.sfdp = sound;
    part.sfdp[offset] = value;
    EXPECT_STATUS(SpiReadSfdp(config), EFI_UNSUPPORTED) << offset;
  }
}

TEST_F(SpiFlash, FlushesEveryCacheLineThatItChanges) {
  ASSERT_OK(Start());
  ASSERT_OK(SpiFlashErase(Bios, 0x1000));
  EXPECT_EQ(std::exchange(bed.hardware.cacheFlushes, 0), 1U) << "without CLFLUSH, all at once";

  bed.hardware.cpuid[{1, 0}] = {.ebx = 8 << 8, .edx = 1 << 19};
  ASSERT_OK(SpiFlashWrite(Bios, Blob(66), written, Bios + 63));
  EXPECT_EQ(bed.hardware.cacheFlushes, 3U);
}

}  // namespace
}  // namespace qyx::test
