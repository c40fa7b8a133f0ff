#include "library/flash_device/flash_device.h"

#include "board/services/pch_spi.h"
#include "include/pcd_tokens.h"
#include "platform/hardware/io.h"
#include "tests/support/expect.h"
#include "tests/support/flash_images.h"

namespace qyx::test {
namespace {

using Kind = board::Flash::Kind;

constexpr uint64_t Base = 0xFFC00000;
constexpr uint32_t LpcId = 0x5BBF;
constexpr uint32_t FwhId = 0xAC89;
constexpr uint32_t SpiId = 0x1840EF;

class FlashDevice : public BedTest {
 protected:
  FlashDevice() {
    bed.pcds.Set(DetectedFlashDevicePcd, 0);
    constexpr ParallelCommandBlock Parallel{Base, Base + 0x5555, Base + 0x2AAA};
    Describe({FlashInterface::Lpc, LpcId, 0, 0x10, 0x400}, Parallel);
    Describe({FlashInterface::Fwh, FwhId, 0, 0x100, 0x30}, Parallel);
    Describe({FlashInterface::Spi, SpiId, 7, 0x100, 0x100},
             SpiCommandBlock{.eraseSizeSupport = {0, 3}, .jedecIdLength = 3, .flagBits7To9 = 0x0D});
    Describe({FlashInterface::Spi, GenericSpiDeviceId, 0, 0, 0}, SpiCommandBlock{});
    EXPECT_OK(StartOnce<board::PchSpi>(flash));
  }

  void Describe(const FlashPartRecord& part, const auto& commands) {
    bed.pcds.Set(Pcd<ByteSpan>{FlashDeviceTokenSpace, part.deviceId}, part);
    bed.pcds.Set(Pcd<ByteSpan>{FlashDeviceCommandTokenSpace, part.deviceId}, commands);
    bed.pcds.Set(Pcd<ByteSpan>{FlashDeviceNameTokenSpace, part.deviceId}, "Maker");
    bed.pcds.Set(Pcd<ByteSpan>{FlashDeviceName2TokenSpace, part.deviceId}, std::string(40, 'n'));
  }

  FlashDeviceContext Detect(Kind kind, const FlashDeviceSettings& settings = {}) {
    flash.kind = kind;
    EXPECT_OK(FlashDeviceLibConstructor(settings));
    VERIFY(FlashDeviceGetCurrent() != nullptr);
    EXPECT_EQ(bed.pcds.Get(DetectedFlashDevicePcd), uint32_t{FlashDeviceGetCurrent()->deviceId});
    return *FlashDeviceGetCurrent();
  }

  board::Flash& flash = bed.devices.flash;
  board::NorFlash& cells = flash.cells;
  size_t written = 0;
};

TEST_F(FlashDevice, AKnownSpiPartIsFoundByItsJedecId) {
  const FlashDeviceContext context = Detect(Kind::Spi);
  EXPECT_EQ(BlobAt(&context, 83),
            Join(uint32_t{3}, SpiId, uint32_t{7}, uint8_t{8}, "Maker", Blob(26), Blob(32, 'n'),
                 uint16_t{0x100}, uint16_t{0x100}, uint16_t{0xFFFF}));
  const auto& config = *static_cast<SpiPartConfig*>(context.commandBlock);
  EXPECT_EQ(config.flags, 0x2B2U);
  EXPECT_EQ(config.size, 16 * MiB);
  EXPECT_EQ(bed.hardware.WritesToPort(0x80), std::vector<uint64_t>{0x41});
}

TEST_F(FlashDevice, AnUnknownPartGetsItsGeometryFromSfdp) {
  flash.spi.jedecId[0] = 0xC2;
  const FlashDeviceContext context = Detect(Kind::Spi);
  EXPECT_EQ(uint32_t{context.deviceId}, GenericSpiDeviceId);
  EXPECT_EQ(context.sizeCode, 8);
  EXPECT_EQ(uint16_t{context.blockCount}, 4096);
  EXPECT_EQ(FlashDeviceGetBlockSize(), 4096U);

  EXPECT_OK(FlashDeviceProgram(Base, Blob{1, 2}));
  EXPECT_EQ(FlashAt(Base, 2), (Blob{1, 2}));
  EXPECT_OK(FlashDeviceErase(Base, 4096));
  EXPECT_EQ(FlashAt(Base, 2), Blob(2, 0xFF));

  // 512 MB is more 4 KB blocks than the context's count can hold: the record's geometry stays.
  flash.spi.SetBasicParameter(2, 0x80000020);
  ASSERT_OK(FlashDeviceLoadDescriptor(GenericSpiDeviceId));
  EXPECT_STATUS(FlashDeviceRecognize(), EFI_UNSUPPORTED);
  EXPECT_EQ(FlashDeviceGetBlockSize(), 0U);
}

// Neither the size nor the id is cut to fit: the size code covers the whole product of block size
// and count (cut to 24 bits, 0x8001 x 0x200 units would read as 128 KB), and an id longer than four
// bytes would not fit the UINT32 it is compared with.
TEST_F(FlashDevice, APartIsTakenOnlyForWhatItsFieldsHold) {
  Detect(Kind::Spi);
  Describe({FlashInterface::Lpc, 1, 0, 0x8001, 0x200},
           ParallelCommandBlock{Base, Base + 0x5555, Base + 0x2AAA});
  ASSERT_OK(FlashDeviceLoadDescriptor(1));
  EXPECT_EQ(FlashDeviceGetCurrent()->sizeCode, FlashSizeNotCoded);

  for (const uint8_t length : {4, 5}) {
    Describe({FlashInterface::Spi, SpiId, 7, 0x100, 0x100},
             SpiCommandBlock{.jedecIdLength = length});
    ASSERT_OK(FlashDeviceLoadDescriptor(SpiId));
    EXPECT_STATUS(FlashDeviceRecognize(), length == 4 ? EFI_SUCCESS : EFI_UNSUPPORTED) << +length;
  }
}

TEST_F(FlashDevice, TheSearchStartsAtTheRememberedPart) {
  bed.pcds.Set(DetectedFlashDevicePcd, FwhId);
  EXPECT_EQ(uint32_t{Detect(Kind::Lpc).deviceId}, GenericSpiDeviceId);
}

TEST_F(FlashDevice, TheGenericPartMayTakeItsTurnAmongTheOthers) {
  constexpr uint32_t LaterId = 0x7F1840EF;
  flash.spi.jedecId = {0xEF, 0x40, 0x18, 0x7F};
  bed.pcds.Remove(Pcd<ByteSpan>{FlashDeviceNameTokenSpace, SpiId});
  Describe({FlashInterface::Spi, LaterId, 0, 1, 1}, SpiCommandBlock{.jedecIdLength = 4});
  EXPECT_EQ(uint32_t{Detect(Kind::Spi, {.genericFirst = true}).deviceId}, GenericSpiDeviceId);
}

TEST_F(FlashDevice, WithoutAUsablePartNothingIsDone) {
  flash.spi.jedecId = {};
  Describe({FlashInterface{4}, GenericSpiDeviceId, 0, 1, 1}, SpiCommandBlock{});
  ASSERT_OK(FlashDeviceLibConstructor());
  EXPECT_EQ(bed.pcds.Get(DetectedFlashDevicePcd), GenericSpiDeviceId);
  EXPECT_EQ(FlashDeviceGetBlockSize(), 0U);
  EXPECT_STATUS(FlashDeviceErase(Base, 4096), EFI_UNSUPPORTED);

  Describe({FlashInterface::Reserved, 1, 0, 1, 1}, ParallelCommandBlock{});
  ASSERT_OK(FlashDeviceLoadDescriptor(1));
  EXPECT_STATUS(FlashDeviceProgram(Base, Blob{0}), EFI_UNSUPPORTED);
}

TEST_F(FlashDevice, APartDescribedElsewhereBecomesCurrentWithCopiesOfItsRecords) {
  const FlashDeviceContext spi = Detect(Kind::Spi);
  FlashDeviceContext blockless = spi;
  blockless.commandBlock = nullptr;
  EXPECT_STATUS(FlashDeviceSetCurrent(nullptr), EFI_INVALID_PARAMETER);
  EXPECT_STATUS(FlashDeviceSetCurrent(&blockless), EFI_INVALID_PARAMETER);
  EXPECT_EQ(uint32_t{FlashDeviceGetCurrent()->deviceId}, SpiId);
  EXPECT_OK(FlashDeviceSetCurrent(FlashDeviceGetCurrent()));
  EXPECT_EQ(BlobAt(FlashDeviceGetCurrent(), 96), BlobOf(spi));

  flash.kind = Kind::Lpc;
  {
    ParallelCommandBlock block{Base, Base + 0x5555, Base + 0x2AAA};
    const FlashDeviceContext lpc{.interfaceType = FlashInterface::Lpc,
                                 .deviceId = LpcId,
                                 .blockSize = 0x10,
                                 .blockCount = 0x400,
                                 .commandBlock = &block};
    ASSERT_OK(FlashDeviceSetCurrent(&lpc));
    block = {};
  }
  EXPECT_OK(FlashDeviceRecognize());
  LoadFlash(Base, Blob(0x1000));
  EXPECT_OK(FlashDeviceErase(Base, 0x1000));
  EXPECT_EQ(FlashAt(Base, 2), Blob(2, 0xFF));
  EXPECT_EQ(FlashDeviceGetBlockSize(), 0x1000U);

  const FlashDeviceContext unknown{.interfaceType = FlashInterface{4}, .blockSize = 1};
  ASSERT_OK(FlashDeviceSetCurrent(&unknown));
  EXPECT_EQ(FlashDeviceGetCurrent()->commandBlock, nullptr);
  EXPECT_STATUS(FlashDeviceErase(Base, 0x1000), EFI_UNSUPPORTED);
  EXPECT_STATUS(FlashDeviceRecognize(), EFI_UNSUPPORTED);
}

TEST_F(FlashDevice, AnLpcPartErasesExactlyTheRangeInTheLargestUnitsThatFit) {
  EXPECT_EQ(Detect(Kind::Lpc).sizeCode, 6);
  const struct {
    uint32_t offset, length, erases;
  } cases[] = {{0x10000, 0x20000, 2}, {0x10000, 0x11000, 17}, {0x11000, 0x10000, 16},
               {0x10000, 0x800, 0},   {0x10800, 0x1000, 0},   {0x10000, 0, 0}};
  for (const auto& [offset, length, erases] : cases) {
    LoadFlash(Base, Blob(0x40000));
    cells.eraseCount = 0;
    EXPECT_STATUS(FlashDeviceErase(Base + offset, length),
                  erases != 0 ? EFI_SUCCESS : EFI_INVALID_PARAMETER);
    EXPECT_EQ(cells.eraseCount, erases);
    EXPECT_TRUE(FlashAt(Base + offset - 1, length + 2) ==
                Join(Blob(1), Blob(length, erases != 0 ? 0xFF : 0), Blob(1)));
  }
}

TEST_F(FlashDevice, AnLpcPartIsAwaitedWhicheverWayItsToggleBitStarts) {
  Detect(Kind::Lpc);
  for (const uint32_t busyReads : {3, 4, 5}) {
    flash.lpc.busyReads = busyReads;
    cells.programCount = 0;
    EXPECT_OK(FlashDeviceErase(Base, 0x2000));
    EXPECT_OK(FlashDeviceProgram(Base, Blob{0x00, 0xFF, 0x41}));
    EXPECT_OK(FlashDeviceProgram(Base, Blob{0x00, 0xFF, 0x41}));
    EXPECT_EQ(FlashAt(Base, 3), (Blob{0x00, 0xFF, 0x41}));
    EXPECT_EQ(cells.programCount, 2U) << "only the bytes that differ";
  }
}

TEST_F(FlashDevice, AnLpcPartThatFailsIsReported) {
  Detect(Kind::Lpc);
  LoadFlash(Base + 1, Blob{0x0F});
  EXPECT_STATUS(FlashDeviceProgram(Base, Blob{1, 0xF0, 3}, written, 0), EFI_DEVICE_ERROR);
  EXPECT_EQ(written, 1U);
  cells.faults.failingErases = 1;
  EXPECT_STATUS(FlashDeviceErase(Base, 0x2000), EFI_DEVICE_ERROR);
  flash.lpc.busyReads = UINT32_MAX;
  EXPECT_STATUS(FlashDeviceProgram(Base + 8, Blob{0}), EFI_DEVICE_ERROR);
}

TEST_F(FlashDevice, AnFwhPartErasesBlocksReportsFailuresAndReturnsToItsArray) {
  EXPECT_EQ(Detect(Kind::Fwh).sizeCode, FlashSizeNotCoded);
  const auto mapped = [] { return ReadMmioRecord<uint32_t>(Base); };
  EXPECT_OK(FlashDeviceProgram(Base, Blob{1, 2, 3}));
  EXPECT_EQ(mapped(), 0xFF030201);
  EXPECT_STATUS(FlashDeviceErase(Base, 0x1000), EFI_INVALID_PARAMETER);
  EXPECT_STATUS(FlashDeviceErase(Base + 0x1000, 0x10000), EFI_INVALID_PARAMETER);

  cells.faults.failingErases = 1;
  EXPECT_STATUS(FlashDeviceErase(Base, 0x20000), EFI_DEVICE_ERROR);
  EXPECT_OK(FlashDeviceErase(Base, 0x20000));
  EXPECT_EQ(mapped(), 0xFFFFFFFF);
  EXPECT_EQ(cells.eraseCount, 3U);

  cells.faults.wornOffset = board::Flash::OffsetOf(Base + 1);
  EXPECT_STATUS(FlashDeviceProgram(Base, Blob{1, 2, 3}, written, Base), EFI_DEVICE_ERROR);
  EXPECT_EQ(written, 1U);
  EXPECT_EQ(mapped(), 0xFFFFFF01);
}

TEST_F(FlashDevice, AnFwhPartThatStaysBusyIsGivenUp) {
  Detect(Kind::Fwh);
  flash.fwh.busyReads = UINT32_MAX;
  bed.hardware.traceLimit = 0;
  EXPECT_STATUS(FlashDeviceErase(Base, 0x10000), EFI_DEVICE_ERROR);
}

}  // namespace
}  // namespace qyx::test
