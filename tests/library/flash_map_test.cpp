#include "library/flash_map/flash_map.h"

#include "include/pcd_tokens.h"
#include "tests/support/expect.h"
#include "tests/support/flash_images.h"

namespace qyx::test {
namespace {

constexpr AddressRange First{0xFF500000, 0x1000};
constexpr AddressRange Second{0xFF600000, 0x2000};
constexpr EFI_GUID Type = RomMapType3Region;

const std::vector Entries = {
    MapEntry(Type, {0xFF400000, 0x10}, WriteWindowRegionId, FlashDeviceMapEntry::Hidden),
    MapEntry(Type, First, RomMapType3Id),
    MapEntry(OemDataRegion, {0xFF410000, 0x10}),
    MapEntry(Type, Second, WriteWindowRegionId),
};

class FlashMap : public BedTest {
 protected:
  void SetUp() override {
    bed.pcds.Set(FlashDeviceMapPcd, DeviceMap(Entries, {}, 64));
    ASSERT_OK(FdmLibConstructor());
  }
};

TEST_F(FlashMap, CountsVisibleEntriesOfATypeInMapOrder) {
  EXPECT_EQ(Must(FdmGetEntryCount()), 3U);
  EXPECT_EQ(Must(FdmGetEntry(Type, 2)).id, WriteWindowRegionId);
  EXPECT_EQ(Must(FdmGetRegion(Type)), First);
  EXPECT_EQ(Must(FdmFindRegionById(Type, WriteWindowRegionId)), Second);
  EXPECT_EQ((AddressRange{FdmGetRegionAddress(Type, 2), FdmGetRegionSize(Type, 2)}), Second);
  EXPECT_EQ(FdmGetRegionAddressById(Type, RomMapType3Id), First.base);

  EXPECT_STATUS(FdmGetEntry(Type, 3), EFI_NOT_FOUND);
  EXPECT_EQ(FdmGetRegionSizeById(Type, WriteWindowRegionId, 2), 0U);
  EXPECT_STATUS(FdmGetEntry(Type, 0), EFI_INVALID_PARAMETER);
  EXPECT_STATUS(FdmFindRegionById(Type, RomMapType3Id, 0), EFI_INVALID_PARAMETER);
}

// A count kept in a byte would wrap to 0 at 256 entries, and the search by id that it bounds would
// find nothing.
TEST_F(FlashMap, AMapOfMoreThan255EntriesHidesNone) {
  std::vector entries(255, MapEntry(OemDataRegion, {0xFF410000, 0x10}));
  entries.push_back(MapEntry(Type, First, RomMapType3Id));
  bed.pcds.Set(FlashDeviceMapPcd, DeviceMap(entries));
  EXPECT_EQ(Must(FdmGetEntryCount()), 256U);
  EXPECT_EQ(Must(FdmFindRegionById(Type, RomMapType3Id)), First);
  EXPECT_EQ(Must(FdmGetRegion(Type)), First);
}

TEST_F(FlashMap, ABadChecksumIsToldApartOnlyByTheEntryLookups) {
  Blob map = DeviceMap(Entries);
  ++map[16];
  bed.pcds.Set(FlashDeviceMapPcd, map);
  EXPECT_STATUS(FdmGetEntry(Type), EFI_SECURITY_VIOLATION);
  EXPECT_STATUS(FdmGetEntryCount(), EFI_SECURITY_VIOLATION);
  EXPECT_STATUS(FdmGetRegion(Type), EFI_NOT_FOUND);
  EXPECT_STATUS(FdmFindRegionById(Type, RomMapType3Id), EFI_NOT_FOUND);
  EXPECT_EQ(FdmGetRegionAddress(Type), 0U);
}

TEST_F(FlashMap, AMalformedMapIsNeverWalkedBeyondItsBytes) {
  Blob cutShort = DeviceMap(Entries);
  cutShort.pop_back();
  const std::pair<const char*, Blob> cases[] = {
      {"signature", DeviceMap(Entries, [](auto& header) { header.signature = 0; })},
      {"no stride", DeviceMap(Entries, [](auto& header) { header.entrySize = 0; })},
      {"far offset", DeviceMap(Entries, [](auto& header) { header.firstEntryOffset = ~0U; })},
      {"length cuts the last entry", DeviceMap(Entries, [](auto& header) { --header.mapLength; })},
      {"region wraps", DeviceMap(Entries, [](auto& header) { header.flashBase = ~0ULL - 9; })},
      {"region leaves the flash", DeviceMap({Entries[1], MapEntry(Type, {0xFFFFF000, 0x1001})})},
      {"value cuts the last entry", cutShort},
      {"half a header", BlobOf(FlashDeviceMapSignature)},
  };
  for (const auto& [what, map] : cases) {
    bed.pcds.Set(FlashDeviceMapPcd, map);
    EXPECT_STATUS(FdmGetRegion(Type, 2), EFI_NOT_FOUND) << what;
  }
  bed.pcds.Remove(FlashDeviceMapPcd);
  EXPECT_STATUS(FdmGetEntryCount(), EFI_NOT_FOUND);
}

TEST_F(FlashMap, UnderTheOperatingSystemOnlySmmAnswersAndFromItsOwnCopy) {
  ASSERT_OK(bed.LoadSmm(FdmLibConstructor));
  bed.pcds.Set(FlashDeviceMapPcd, DeviceMap({MapEntry(Type, Second)}));
  bed.LockSmm();
  bed.ExitBootServices();

  EXPECT_STATUS(FdmGetEntry(Type, 0), EFI_UNSUPPORTED);
  EXPECT_STATUS(FdmGetRegion(Type), EFI_UNSUPPORTED);
  EXPECT_EQ(FdmGetRegionAddress(Type), 0U);
  EXPECT_EQ(bed.RunInSmi([] { return FdmGetRegionAddress(Type); }), First.base);
}

}  // namespace
}  // namespace qyx::test
