#include "tables/smbios_oem_data/smbios_oem_data.h"

#include <gmock/gmock.h>

#include "board/defaults/flash_layout.h"
#include "board/tables/platform_tables.h"
#include "include/flash_device_map.h"
#include "include/platform_tables.h"
#include "include/setup_variable.h"
#include "platform/hardware/io.h"
#include "platform/runtime/protocol.h"
#include "tests/support/board/board.h"
#include "tests/support/expect.h"
#include "tests/support/fake_smbios.h"

namespace qyx::smbios_oem {
namespace {

using test::Blob;
using test::BlobOf;
using test::Join;
using testing::ElementsAre;
using testing::IsEmpty;
namespace layout = board::flash_layout;

constexpr uint64_t TrailerAddress = layout::PasswordArea2.End() - 7;

class Laptop {
 public:
  explicit Laptop(test::TestBed& bed) : bed_(bed) { test::StartBoardServices(bed); }

  // Starts the board's stand-in and the driver anew, and lets them publish their records.
  EFI_STATUS Boot(const Settings& settings = {}) {
    TRY(bed_.LoadDxe(StartOnce<board::PlatformTables>));
    TRY(bed_.LoadDxe([&] { return StartOnce<SmbiosOemData>(settings); }));
    bed_.events.SignalGroup(EFI_EVENT_GROUP_END_OF_DXE);
    return EFI_SUCCESS;
  }

  void PutInFlash(uint64_t address, const auto& content) {
    bed_.devices.flash.cells.Load(board::Flash::OffsetOf(address), BlobOf(content));
  }

  test::SmbiosRecord Record(EFI_SMBIOS_TYPE type) const { return smbios.OfType(type).at(0); }

  test::FakeSmbios smbios;

 private:
  test::TestBed& bed_;
};

class SmbiosOemDataTest : public test::BedTest, protected Laptop {
 protected:
  SmbiosOemDataTest() : Laptop(bed) {}
};

TEST_F(SmbiosOemDataTest, PublishesTheIdentityOfTheLaptop) {
  ASSERT_OK(Boot());

  const auto bios = Record(0);
  EXPECT_THAT(bios.strings, ElementsAre("ORLEND", "ABCD41WW", "12/31/2021"));
  EXPECT_EQ(test::RecordAt<uint64_t>(bios.formatted, 0x0A), 0x001A0000'00000880u);
  EXPECT_THAT(Blob(bios.formatted.begin() + 0x14, bios.formatted.end()), ElementsAre(1, 41, 1, 24));
  EXPECT_THAT(Record(1).strings, ElementsAre("ORLEND", "20XY", "ProductA", "QX0012AB",
                                             "ORLEND_MT_20XY_BU_tolm_FM_FamB", "FamB"));
  EXPECT_EQ(Record(1).formatted[8 + 15], 0xD3);
  EXPECT_THAT(Record(2).strings,
              ElementsAre("ORLEND", "20XYA001WW", "V1 Virtual board", "QX0012AB", "No asset tag"));
  EXPECT_THAT(Record(3).strings, ElementsAre("ORLEND", "ProductA", "QX0012AB", "No asset tag"));
  EXPECT_EQ(Record(3).formatted[5], 0x1F);
  EXPECT_EQ(Record(24).formatted[4], 0);
  const auto oem = Record(0xC8);
  EXPECT_THAT(Blob(oem.formatted.begin() + 4, oem.formatted.end()),
              ElementsAre(1, 2, 1, 39, 0, 0, 0, 0, 0xB2, 0x80, 0, 0));
  EXPECT_THAT(oem.strings, ElementsAre("Qyx", "20XY"));
}

TEST(SmbiosSkuTest, FollowsTheMachineTypeAndThePlatformType) {
  const struct {
    const char* machineType;
    uint16_t platformType;
    const char* product;
    const char* sku;
    bool withoutNames = false;  // Blocks 0 and 336, from which the SKU takes its last part.
  } cases[] = {
      {"20XY", 135, "20XY", "ORLEND_MT_20XY_BU_tolm_FM_ProductA"},
      {"20XYZ", 139, "20XYZ", "ORLEND_MT_20XYZ_BU_tolm_FM_FamB"},
      {"20XYA001WW", 137, "20XY", "ORLEND_MT_20XY_BU_tolm_FM_ProductA"},
      {"20XYAB", 139, "Not set", "ORLEND_BI_TOLMARKAC_BU_tolm_FM_FamB"},
      {"20XY", 135, "20XY", "Not set", true},
      {"20XYAB", 137, "Not set", "Not set", true},
      {"20XYZ", 139, "20XYZ", "ORLEND_MT_20XYZ_BU_tolm_FM_", true},
      {"20XYAB", 139, "Not set", "ORLEND_BI_TOLMARKAC_BU_tolm_FM_", true},
  };
  for (const auto& [machineType, platformType, product, sku, withoutNames] : cases) {
    SCOPED_TRACE(sku);
    test::TestBed bed;
    Laptop laptop{bed};
    laptop.PutInFlash(layout::OemData.base + offsetof(OemDataBlock, machineType),
                      std::string{machineType});
    if (withoutNames) {
      for (const size_t offset : {offsetof(OemDataBlock, version), offsetof(OemDataBlock, family)})
        laptop.PutInFlash(layout::OemData.base + offset, Blob(64));
    }
    ASSERT_OK(laptop.Boot({.platformType = platformType}));
    EXPECT_EQ(laptop.Record(1).StringAt(5), product);
    EXPECT_EQ(laptop.Record(1).StringAt(0x19), sku);
  }
}

TEST_F(SmbiosOemDataTest, TerminatesFullFieldsOfTheFlashCopy) {
  PutInFlash(layout::OemData.base, Blob(sizeof(OemDataBlock), 'x'));
  ASSERT_OK(Boot({.OemReadDataBlock = [](OemDataBlock&) { return EFI_UNSUPPORTED; }}));

  EXPECT_EQ(Record(1).StringAt(6), std::string(64, 'x'));
  EXPECT_EQ(Record(2).StringAt(6), std::string(16, 'x') + " " + std::string(32, 'x'));
  EXPECT_EQ(Record(3).StringAt(8), std::string(16, 'x'));
}

TEST_F(SmbiosOemDataTest, LeavesTheDefaultsWhereNothingIsKnown) {
  PutInFlash(layout::OemData.base, Blob(sizeof(OemDataBlock), 0xFF));
  bed.pcds.Set(FirmwareVersionPcd, std::u16string{u"ABCD41XY"});
  bed.pcds.Set(smbios_pcd::OemRecordName, "");
  bed.pcds.Set(smbios_pcd::ChassisAssetTag, "");  // The record keeps its own.
  bed.devices.ec.main.faults.neverAnswers = true;
  ASSERT_OK(Boot());

  const auto bios = Record(0);
  EXPECT_THAT(Blob(bios.formatted.begin() + 0x15, bios.formatted.end()), testing::Each(0xFF));
  EXPECT_THAT(Record(3).strings, ElementsAre("ORLEND", "Not set", "Not set", "Not set"));
  EXPECT_THAT(Record(0xC8).strings, IsEmpty());
  EXPECT_EQ(test::RecordAt<uint16_t>(Record(0xC8).formatted, 4), 0);
}

TEST_F(SmbiosOemDataTest, SkipsShortRecordsAndRemovesListedTypes) {
  smbios.AddRecord({{1, 0, 0, 0, 1, 0, 0, 0}, {"Maker"}});
  smbios.AddRecord({{11, 0, 0, 0}});
  smbios.AddRecord({{11, 0, 0, 0}});
  bed.protocols.Install(SmbiosReadyProtocol::Guid, nullptr);
  const Settings settings{.OemPlatformType = [](uint16_t& type) { type = 131; },
                          .OemRemovedTypes =
                              [](RemovedTypes& types) {
                                types[11] = 1;
                                return EFI_MEDIA_CHANGED;
                              }};
  ASSERT_OK(bed.LoadDxe([&] { return StartOnce<SmbiosOemData>(settings); }));

  EXPECT_THAT(Record(1).strings, ElementsAre("Maker"));
  for (const EFI_SMBIOS_TYPE type : {11, 24, 0xC8})
    EXPECT_THAT(smbios.OfType(type), IsEmpty());
}

TEST_F(SmbiosOemDataTest, AddsRecordsForOtherDrivers) {
  ASSERT_OK(Boot());
  const auto add = test::Must(LocateProtocol<SmbiosAddRecordProtocol>())->SmbiosAddRecord;
  const Blob data = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};

  EXPECT_STATUS(add(0xF8, data.data(), 9), EFI_INVALID_PARAMETER);
  EXPECT_STATUS(add(0xF8, nullptr, 10), EFI_INVALID_PARAMETER);
  EXPECT_STATUS(add(0x86, data.data(), 10), EFI_UNSUPPORTED);
  EXPECT_THAT(smbios.OfType(0xF8), IsEmpty());

  ASSERT_OK(add(0xF8, data.data(), 10));
  ASSERT_OK(add(0x85, nullptr, 0));
  const Blob vendor = Record(0xF8).AllBytes();
  EXPECT_EQ(Blob(vendor.begin() + 4, vendor.end()),
            Join(Blob{0xAC, 0xAC, 0x52, 0x4F}, data, Blob(2)));
  EXPECT_EQ(Record(0x85).AllBytes().size(), 21u);
  EXPECT_EQ(Record(0x85).StringAt(4), "OrlendOemToken");
}

Blob Trailer(uint8_t key) { return Join(std::string{"RSPE"}, key, uint16_t(0x13A + key)); }

Blob StoredTrailer() { return BlobOf(ReadMmioRecord<std::array<uint8_t, 7>>(TrailerAddress)); }

TEST(PasswordAreaTest, ReportsAStoredPasswordAndKeepsItsKey) {
  const struct {
    Blob entry;
    uint8_t expected;
  } cases[] = {{{2, 'a', 'b', 0x3B}, 0x44}, {{2, 'a', 'b', 0x3C}, 0x40}, {{17, 0xEF}, 0x40}};
  for (const auto& [stored, expected] : cases) {
    test::TestBed bed;
    Laptop laptop{bed};
    Blob entry = stored;
    entry.resize(19);
    for (uint8_t& byte : entry)
      byte ^= 0x5A;
    laptop.PutInFlash(layout::PasswordArea1.base, entry);
    laptop.PutInFlash(TrailerAddress, Trailer(0x5A));
    bed.variables.Find(SetupVariable.name, SetupVariable.vendor)->data[159] = 2;

    ASSERT_OK(laptop.Boot());
    EXPECT_EQ(laptop.Record(24).formatted[4], expected);
    EXPECT_EQ(bed.devices.flash.cells.eraseCount, 0u);
  }
}

TEST_F(SmbiosOemDataTest, RenewsAPasswordAreaWithABadTrailerWithAKeyThatIsNotZero) {
  PutInFlash(layout::PasswordArea1.base, Blob{1, 2, 3});
  PutInFlash(TrailerAddress, Join(std::string{"RSPE"}, Blob{1, 2, 3}));
  bed.hardware.random = [](uint64_t& value) { return value = 0x100, true; };
  ASSERT_OK(Boot());

  const Blob trailer = StoredTrailer();
  EXPECT_NE(trailer[4], 0);
  EXPECT_EQ(trailer, Trailer(trailer[4]));
  EXPECT_EQ(Mmio8{layout::PasswordArea1.base}.Read(), 0xFF);
}

TEST_F(SmbiosOemDataTest, ErasesNothingWhenThePasswordRegionsAreApart) {
  Blob map = bed.pcds.Data(FlashDeviceMapPcd);
  const auto entry = std::ranges::search(map, BlobOf(PasswordAreaRegion2)).begin();
  entry[offsetof(FlashDeviceMapEntry, offset) + 1] += 0x10;
  bed.pcds.Set(FlashDeviceMapPcd, map);

  ASSERT_OK(Boot());
  EXPECT_EQ(bed.devices.flash.cells.eraseCount, 0u);
  EXPECT_EQ(Record(24).formatted[4], 0);
}

TEST_F(SmbiosOemDataTest, PublishesSoundRecordsWithoutAnyRegion) {
  bed.pcds.Remove(FlashDeviceMapPcd);
  ASSERT_OK(Boot({.OemReadDataBlock = [](OemDataBlock&) { return EFI_UNSUPPORTED; }}));
  EXPECT_EQ(bed.devices.flash.cells.eraseCount, 0u);
  EXPECT_THAT(Record(3).strings, ElementsAre("ORLEND", "Not set", "Not set", "Not set"));
  EXPECT_EQ(Record(24).formatted[4], 0);
}

TEST(SmbiosOemDataMemoryTest, NeverLeavesThePasswordAreaHalfWritten) {
  const size_t runs = test::SweepAllocationFailures([](test::TestBed& bed, const auto& arm) {
    Laptop laptop{bed};
    ASSERT_OK(bed.LoadDxe(StartOnce<board::PlatformTables>));
    bed.events.SignalGroup(EFI_EVENT_GROUP_END_OF_DXE);
    arm();
    (void)bed.LoadDxe([] { return StartOnce<SmbiosOemData>(Settings{}); });
    const Blob trailer = StoredTrailer();
    EXPECT_EQ(trailer == Trailer(trailer[4]), bed.devices.flash.cells.eraseCount != 0);
  });
  EXPECT_GT(runs, 10u);
}

}  // namespace
}  // namespace qyx::smbios_oem
