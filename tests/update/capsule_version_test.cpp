#include "update/retimer_fmp/checks/capsule_version.h"

#include "board/update/resource_table.h"
#include "tests/support/expect.h"
#include "tests/update/capsules.h"
#include "tests/update/retimer_machine.h"
#include "update/retimer_fmp/checks/csme_image.h"
#include "update/retimer_fmp/checks/preconditions.h"

namespace qyx::retimer {
namespace {

using namespace test;
using enum CsmeError;

constexpr Signature Ftpr = "FTPR"_signature;
constexpr EFI_GUID TkscGuid = "a9898afa-ef58-48fe-b09a-f476afce467c"_guid;

// Where `Directory` puts things.
constexpr uint32_t ManifestEntry = 44;
constexpr uint32_t Manifest = 68;
constexpr uint32_t Extension22 = Manifest + 128 + 8;
constexpr uint32_t DirectorySize = Extension22 + 0x58;

// With version 1.2.3.4.
Blob Directory(Signature name, uint32_t subKey = 0) {
  const Blob header = Join("$CPD"_signature, 2u, 20u << 16, name, 0u);
  const Blob entries = Join(name, ".met"_signature, Blob(16), name, ".man"_signature, 0u,
                            Manifest | 0xFE000000, Blob(8));
  const Blob manifest = Join(4u, 32u, Blob(16), (DirectorySize - Manifest) / 4, "$MN2"_signature,
                             0u, std::array<uint16_t, 4>{1, 2, 3, 4}, Blob(84));
  const Blob extensions = Join(22u, 8u, 22u, 0x58u, name, DirectorySize, Blob(8), subKey, Blob(60));
  return Join(header, entries, manifest, extensions);
}

// Only the last entry has a length.
Blob Table(Signature name, uint32_t entries = 2) {
  Blob image = Join(Blob(16), "$FPT"_signature, entries, Blob(24));
  for (uint32_t entry = 1; entry <= entries; ++entry)
    image =
        Join(image, name, 0u, 48 + 32 * entries, entry == entries ? DirectorySize : 0, Blob(16));
  return Join(image, Directory(name));
}

Blob Tagged(std::string_view tag, const Blob& image) {
  return Join(Text(tag), 0u, static_cast<uint32_t>(image.size()), image);
}

Blob Cut(const Blob& bytes, size_t size) { return BlobAt(bytes.data(), size); }

TEST(CsmeImage, NamesWhatIsWrong) {
  const Blob one = Directory(Ftpr);
  const Blob other = Directory("ISHC"_signature);
  const std::pair<Blob, std::optional<CsmeError>> cases[] = {
      {Table(Ftpr, 57), {}},
      {Join(other, one), {}},
      {{}, BadArgument},
      {Cut(one, 47), OutOfBounds},
      {Table(Ftpr, 58), BadFormat},
      {Table(Ftpr, 0), BadFormat},
      {Cut(Table(Ftpr), 111), OutOfBounds},  // Room for a header and the entries, not the preamble.
      {Patched(Table(Ftpr), 48 + 32 + 12, 0xFFFFFFF0), BadFormat},
      {Table("ISHC"_signature), PartitionNotFound},
      {other, PartitionNotFound},
      {Join(Directory("XXXX"_signature), one), BadFormat},
      {Join(other, Blob(15)), OutOfBounds},
      {Join(other, Blob(16)), BadFormat},
      {Patched(one, 4, 257u), OutOfBounds},
      {Patched(one, ManifestEntry + 8, 1u), ManifestNotFound},
      {Patched(one, ManifestEntry + 12, DirectorySize - 127), OutOfBounds},
      {Patched(one, Manifest + 28, 0u), BadFormat},
      {Patched(one, Manifest + 24, 0x40000038u), OutOfBounds},
      {Patched(one, Manifest + 4, 0x40000020u), BadFormat},
      {Patched(one, Extension22, 23u), ExtensionNotFound},
      {Patched(one, Extension22 - 4, 0u), BadFormat},
      {Patched(one, Extension22 + 4, 0x5Cu), BadFormat},
      {Patched(one, Extension22 + 12, 0u), BadFormat},
      {Patched(one, Extension22 + 12, DirectorySize + 1), BadFormat},
  };
  for (size_t index = 0; const auto& [image, error] : cases) {
    const auto version = GetCsmePartitionVersion(image, Ftpr);
    EXPECT_EQ(version ? std::nullopt : std::optional{version.error()}, error) << "case " << index++;
  }
  EXPECT_EQ(ValidateFptTable(one).error(), NoPartitionTable);
  EXPECT_EQ(WalkCpdChain(Join(Directory(Ftpr, 6), Directory(Ftpr, 7)), Ftpr, 7)->base,
            DirectorySize);
}

using CapsuleVersionTest = BedTest;

TEST_F(CapsuleVersionTest, IsFoundWhereEachDeviceKeepsIt) {
  bed.variables.Set(u"PdtUpdVersion", "103fcd92-a4e6-4a07-b458-f78c9db45256"_guid, 77u);
  const EFI_GUID me = "865d322c-6ac7-4734-b43e-55db5a557d63"_guid;
  const Blob meBlock = Tagged("_ME_IMG_", Table(Ftpr));
  const std::tuple<EFI_GUID, Blob, uint32_t> cases[] = {
      {me, Join(Text("x_ME_IMG_ is the tag"), meBlock), 4},
      {me, Cut(meBlock, meBlock.size() - 1), 0},
      {"978b4cea-7c60-41f8-b5dd-93797fd3f314"_guid, Tagged("_ISH_IMG", Directory("ISHC"_signature)),
       4},
      {"02e0f0aa-5d45-ff4d-ab90-7858e5129512"_guid, Tagged("_IOM_IMG", Directory("IOMP"_signature)),
       0x102},
      {"48430ff2-e36a-2f46-b14d-cae6c3e4d4e6"_guid, Tagged("_MGPHY__", Directory("NPHY"_signature)),
       0x304},
      {"db2db0db-7236-9049-9fa2-53f5834d1976"_guid, Tagged("_TBT_IMG", Directory("TBTP"_signature)),
       4},
      {"c725e332-8c08-450b-97ba-57cccfa0da35"_guid, {}, 77},
      {TkscGuid, Join(Text("..TKSC"), Blob{0, 1, 2}), 0x102},
      {TkscGuid, Join(Text("TKSC"), Blob{0, 1}), 0},
      {DeviceGuid, meBlock, 0},
      // Its own lowest supported version is the board's, which no capsule of version 0 meets.
      {RetimerImageTypeGuid, Join(NvmBlock(NvmImage(Firmware(64))), ParameterBlock(312)), 312},
  };
  for (const auto& [guid, body, version] : cases)
    EXPECT_EQ(GetDeviceCapsuleVersion(Must(Capsule::Parse(MakeCapsule(guid, body)))), version);
}

TEST_F(CapsuleVersionTest, MustSatisfyTheEsrtOrAnInstance) {
  const auto isSupported = [](uint8_t version) {
    const Blob capsule = MakeCapsule(TkscGuid, Join(Text("TKSC"), Blob{0, 0, version}));
    return CheckVersionAgainstLowest(Must(Capsule::Parse(capsule)));
  };
  EXPECT_FALSE(isSupported(9));

  FakeFmp fmp{DeviceGuid, TkscGuid};
  uint32_t& lowest = fmp.descriptors[1].LowestSupportedImageVersion = 5;
  fmp.Install();
  ASSERT_OK(bed.LoadDxe(StartOnce<board::ResourceTable>));
  lowest = 2;
  EXPECT_TRUE(isSupported(2));
  EXPECT_FALSE(isSupported(1));
  lowest = 8;
  EXPECT_TRUE(isSupported(5));
  EXPECT_FALSE(isSupported(4));
}

}  // namespace
}  // namespace qyx::retimer
