#include "library/firmware_info/firmware_info.h"

#include "board/defaults/flash_layout.h"
#include "include/flash_access.h"
#include "include/pcd_tokens.h"
#include "library/firmware_info/setup_options.h"
#include "library/firmware_info/update_progress.h"
#include "library/flash_device/flash_device.h"
#include "library/variable/variable.h"
#include "platform/runtime/print.h"
#include "tests/support/board/board.h"
#include "tests/support/expect.h"
#include "tests/support/flash_images.h"

namespace qyx::test {
namespace {

using enum FirmwareInfoItem;
using namespace std::string_literals;

Blob Region(const std::string& tagged, BcdDate date = {0x21, 0x12, 0x31},
            BcdTime time = {0x23, 0x59, 0x08}) {
  Blob region = Join(Blob(6), date, Blob(1), time, Blob(1), "V1", Blob(22), "Lap", Blob(22), "C");
  region.resize(347);
  return Join(region, tagged);
}

class FirmwareInfo : public BedTest {
 protected:
  static std::string Text(const Blob& region, FirmwareInfoItem item) {
    const auto text = ParseFirmwareInfoString(region, item);
    EXPECT_TRUE(text || text.Status() == EFI_NOT_FOUND);
    return text ? ToUtf8(*text) : "none";
  }
};

TEST_F(FirmwareInfo, GivesEveryItem) {
  const Blob region = Region("$VEREXa\0$PRODEXb\0$CCBVEXc\0..$RDATE\x00\x02\x29"s);
  const char* expected[] = {"12/31/2021", "23:59:08", "V1", "Lap",       "C",
                            "a",          "b",        "c",  "02/29/2000"};
  for (uint32_t item = 0; item < std::size(expected); ++item)
    EXPECT_EQ(Text(region, FirmwareInfoItem{item}), expected[item]);
  EXPECT_STATUS(ParseFirmwareInfoString(region, FirmwareInfoItem{9}), EFI_INVALID_PARAMETER);
}

// The dates and times are written without the print engine; they must read as its "%02d" and
// "%04d" would, for every byte that the region may hold in each field, BCD or not.
TEST_F(FirmwareInfo, WritesEveryValidDateAndTimeAsThePrintEngineWould) {
  const auto printed = [](const char16_t* format, uint16_t first, uint16_t second, uint16_t third) {
    return ToUtf8(*Format(format, first, second, third));
  };
  for (unsigned value = 0; value <= UINT8_MAX; ++value) {
    const auto byte = static_cast<uint8_t>(value);
    const BcdDate dates[] = {{byte, 0x12, 0x31}, {0x21, byte, 0x01}, {0x21, 0x01, byte}};
    for (const BcdDate& date : dates) {
      const EFI_TIME time = BcdDateToEfiTime(date);
      const std::string expected = IsValidEfiTime(time)
                                       ? printed(u"%02d/%02d/%04d", time.Month, time.Day, time.Year)
                                       : "none";
      EXPECT_EQ(Text(Region("", date), BuildDate), expected) << value;
    }
    const BcdTime times[] = {{byte, 0x59, 0x59}, {0x00, byte, 0x00}, {0x09, 0x00, byte}};
    for (const BcdTime& clock : times) {
      const uint8_t fields[] = {FromBcd(clock.hour), FromBcd(clock.minute), FromBcd(clock.second)};
      const bool valid = fields[0] <= 23 && fields[1] <= 59 && fields[2] <= 59;
      const std::string expected =
          valid ? printed(u"%02d:%02d:%02d", fields[0], fields[1], fields[2]) : "none";
      EXPECT_EQ(Text(Region("", {0x21, 0x12, 0x31}, clock), BuildTime), expected) << value;
    }
  }
}

TEST_F(FirmwareInfo, FindsNothingThatIsAbsentInvalidOrCutShort) {
  const std::tuple<Blob, FirmwareInfoItem, const char*> cases[] = {
      {Region("$PRODEXb\0"s), ExtendedProduct, "b"},
      {Region("$PRODEXb\0$VEREXa\0"s), ExtendedVersion, "none"},
      {Region("$VEREXa\0$CCBVEXc\0"s), ExtendedCoreVersion, "c"},
      {Region("$VEREXa"), ExtendedVersion, "none"},
      {Region("$VEREXa"), ExtendedProduct, "none"},
      {Region("$RDATE\x21\x01"), ReleaseDate, "none"},
      {Region("$RDATE\x23\x02\x29"), ReleaseDate, "none"},
      {Region("", {0x21, 0x13, 0x01}), BuildDate, "none"},
      {Region("", {0x21, 0x04, 0x31}), BuildTime, "none"},
      {Region("", {0x21, 0x04, 0x30}, {0x24, 0, 0}), BuildDate, "none"},
      {Blob(400, 0xFF), Version, "none"},
      {Blob(8), CoreVersion, "none"},
  };
  for (const auto& [region, item, expected] : cases)
    EXPECT_EQ(Text(region, item), expected) << testing::PrintToString(item);
  EXPECT_FALSE(IsValidEfiTime({.Year = 2100, .Month = 2, .Day = 29}));
}

TEST_F(FirmwareInfo, ComesFromTheFlashAndCountsItsTerminator) {
  ASSERT_OK(FirmwareInfoLibConstructor());
  std::u16string buffer(11, u'?');
  size_t size = 10;
  EXPECT_STATUS(GetFirmwareInfoString(BuildDate), EFI_NOT_FOUND);
  EXPECT_STATUS(GetFirmwareInfoString(BuildDate, size, buffer.data()), EFI_NOT_FOUND);
  EXPECT_STATUS(GetFirmwareInfoString(FirmwareInfoItem{0x80000000}, size, buffer.data()),
                EFI_INVALID_PARAMETER)
      << "a negative index, before the region is looked for";
  LoadBoardDefaults(bed);
  LoadFlash(board::flash_layout::FirmwareInfo.base, Region(""));
  EXPECT_STATUS(GetFirmwareInfoString(FirmwareInfoItem{9}, size, buffer.data()),
                EFI_INVALID_PARAMETER);

  EXPECT_STATUS(GetFirmwareInfoString(BuildDate, size, buffer.data()), EFI_BUFFER_TOO_SMALL);
  ASSERT_EQ(size, 11U);
  EXPECT_OK(GetFirmwareInfoString(BuildDate, size, buffer.data()));
  EXPECT_EQ(buffer, u"12/31/2021\0"s);
}

class Update : public BedTest {
 protected:
  Update() { StartBoardServices(bed); }

  static void ExpectMarkerComesAndGoes() {
    constexpr uint64_t Marker = board::flash_layout::UpdateMarker.base;
    const uint32_t erases = Bed().devices.flash.cells.eraseCount;
    LoadFlash(Marker, Blob(0x1001));
    EXPECT_OK(WriteUpdateMarker(false));
    EXPECT_EQ(Bed().devices.flash.cells.eraseCount, erases);

    EXPECT_OK(WriteUpdateMarker(true));
    EXPECT_TRUE(IsUpdateMarkerSet());
    EXPECT_TRUE(FlashAt(Marker, 0x1001) == Join(UpdateMarker, Blob(0xFF0, 0xFF), Blob(1)));
    Bed().devices.flash.cells.faults.failingErases = 1;
    EXPECT_STATUS(WriteUpdateMarker(false), EFI_DEVICE_ERROR);
    EXPECT_OK(WriteUpdateMarker(false));
    EXPECT_FALSE(IsUpdateMarkerSet());
  }
};

TEST_F(Update, TheProgressGoesThroughTheSmiAndOnlyOneNumberingHasAFourthState) {
  ASSERT_OK(UpdateProgressLibConstructor());
  ASSERT_OK(bed.LoadSmm([] { return UpdateProgressLibConstructor(UpdateProgressMode::Extended); }));
  ASSERT_OK(SetUpdateProgress(4));
  EXPECT_EQ(bed.smm.raised, Blob{0xEC});
  EXPECT_EQ(bed.variables.writes.back().attributes, 3U);
  EXPECT_EQ(Must(GetUpdateProgress()), 4U);
  EXPECT_FALSE(IsUpdateProgressState4());
  EXPECT_TRUE(bed.RunInSmi(IsUpdateProgressState4));

  EXPECT_OK(ClearUpdateProgress());
  EXPECT_STATUS(GetUpdateProgress(), EFI_NOT_FOUND);

  EXPECT_FALSE(IsDevFwCapsuleUpdateSet());
  bed.variables.Set(u"DevFwCapsuleUpdate", DevFwCapsuleUpdateVariable.vendor, uint8_t{0});
  EXPECT_TRUE(IsDevFwCapsuleUpdateSet());
}

TEST_F(Update, TheMarkerIsWrittenStraightToThePartWithoutFlashAccess) {
  bed.protocols.Remove(FlashAccessProtocol::Guid);
  ASSERT_OK(UpdateMarkerLibConstructor());
  ExpectMarkerComesAndGoes();
}

TEST_F(Update, TheMarkerIsWrittenFromAnSmiUnderTheOperatingSystem) {
  ASSERT_OK(bed.LoadSmm(UpdateMarkerLibConstructor));
  bed.LockSmm();
  bed.ExitBootServices();
  bed.RunInSmi(ExpectMarkerComesAndGoes);

  bed.smmProtocols.Find<FlashAccessProtocol>()->Write =
      [](FlashAccessProtocol*, size_t, size_t*, const void*) EFIAPI { return EFI_ACCESS_DENIED; };
  EXPECT_STATUS(bed.RunInSmi([] { return WriteUpdateMarker(true); }), EFI_ACCESS_DENIED);
}

TEST_F(Update, TheMarkerTakesNoNeighbourWithItWhenTheBlocksAreLarger) {
  constexpr AddressRange Region = board::flash_layout::UpdateMarker;
  ASSERT_OK(UpdateMarkerLibConstructor());
  FlashDeviceContext large = *FlashDeviceGetCurrent();
  large.blockSize = 0x100;
  ASSERT_OK(FlashDeviceSetCurrent(&large));
  ASSERT_GT(FlashDeviceGetBlockSize(), Region.size);

  LoadFlash(Region.base - 1, Blob(Region.size + 2, 0x5A));
  EXPECT_OK(WriteUpdateMarker(true));
  EXPECT_TRUE(FlashAt(Region.base - 1, Region.size + 2) ==
              Join(uint8_t{0x5A}, UpdateMarker, Blob(Region.size - 16, 0xFF), uint8_t{0x5A}));
}

TEST(UpdateMarker, WithoutItsRegionOrAPartNothingIsErased) {
  const struct {
    const char* missing;
    std::function<void(TestBed&)> remove;
    EFI_STATUS status;
  } cases[] = {
      {"region", [](TestBed& bed) { bed.pcds.Set(FlashDeviceMapPcd, DeviceMap({})); },
       EFI_NOT_FOUND},
      {"part",
       [](TestBed& bed) {
         bed.pcds.Remove(Pcd<ByteSpan>{FlashDeviceTokenSpace, GenericSpiDeviceId});
       },
       EFI_UNSUPPORTED},
  };
  for (const auto& [missing, remove, status] : cases) {
    SCOPED_TRACE(missing);
    TestBed bed;
    LoadBoardDefaults(bed);
    remove(bed);
    ASSERT_OK(UpdateMarkerLibConstructor());
    LoadFlash(board::flash_layout::UpdateMarker.base, Blob(16, 0x5A));
    EXPECT_STATUS(WriteUpdateMarker(true), status);
    EXPECT_EQ(bed.devices.flash.cells.eraseCount, 0U);
    EXPECT_TRUE(FlashAt(board::flash_layout::UpdateMarker.base, 16) == Blob(16, 0x5A));
  }
}

TEST_F(Update, AShortSetupVariableCountsAsUnreadable) {
  ASSERT_OK(VarLibConstructor());
  bed.variables.Set(u"Setup", SetupVariableGuid, Blob(230, 7));
  EXPECT_EQ(GetSetupOption121(Option121Source::Setup), 7);
  EXPECT_EQ(GetSetupOption121(), 2);

  bed.variables.Set(u"Setup", SetupVariableGuid, Blob(229, 7));
  EXPECT_STATUS(CopySetupVariable(), EFI_BAD_BUFFER_SIZE);
  EXPECT_EQ(GetSetupOption121(Option121Source::Setup), 2);
}

}  // namespace
}  // namespace qyx::test
