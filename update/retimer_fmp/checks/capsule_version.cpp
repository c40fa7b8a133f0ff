#include "update/retimer_fmp/checks/capsule_version.h"

#include <array>

#include "include/retimer.h"
#include "update/retimer_fmp/checks/csme_image.h"
#include "update/retimer_fmp/checks/retimer_sections.h"
#include "update/retimer_fmp/checks/tag.h"

namespace qyx::retimer {
namespace {

enum class Source : uint8_t {
  // From the manifest of a partition, in the CSME image behind the tag.
  Build,
  MajorAndMinor,
  HotfixAndBuild,

  BytesAfterTag,
  PdtVariable,
  RetimerParameters,
};

struct VersionPlace {
  EFI_GUID capsule;
  Source source;
  AsciiView tag;
  Signature partition;
};

constexpr VersionPlace DeviceCapsuleVersionTable[] = {
    {"865d322c-6ac7-4734-b43e-55db5a557d63"_guid, Source::Build, "_ME_IMG_", "FTPR"_signature},
    {"978b4cea-7c60-41f8-b5dd-93797fd3f314"_guid, Source::Build, "_ISH_IMG", "ISHC"_signature},
    {"c725e332-8c08-450b-97ba-57cccfa0da35"_guid, Source::PdtVariable},
    {"a9898afa-ef58-48fe-b09a-f476afce467c"_guid, Source::BytesAfterTag, "TKSC"},
    {"02e0f0aa-5d45-ff4d-ab90-7858e5129512"_guid, Source::MajorAndMinor, "_IOM_IMG",
     "IOMP"_signature},
    {"48430ff2-e36a-2f46-b14d-cae6c3e4d4e6"_guid, Source::HotfixAndBuild, "_MGPHY__",
     "NPHY"_signature},
    {"db2db0db-7236-9049-9fa2-53f5834d1976"_guid, Source::Build, "_TBT_IMG", "TBTP"_signature},
    {RetimerImageTypeGuid, Source::RetimerParameters},
};

constexpr VariableId PdtUpdVersionVariable{u"PdtUpdVersion",
                                           "103fcd92-a4e6-4a07-b458-f78c9db45256"_guid};

// Offsets from a tag.
constexpr size_t VersionBytesOffset = 5;
constexpr size_t ImageSizeOffset = 12;
constexpr size_t ImageOffset = 16;

constexpr uint32_t Combine(uint32_t high, uint32_t low) { return high * 256 + low; }

Result<uint32_t> VersionAtTag(const VersionPlace& place, ByteSpan fromTag) {
  if (place.source == Source::BytesAfterTag) {
    const auto bytes = TRY(ReadAt<std::array<uint8_t, 2>>(fromTag, VersionBytesOffset));
    return Combine(bytes[0], bytes[1]);
  }
  const uint32_t imageSize = TRY(ReadAt<uint32_t>(fromTag, ImageSizeOffset));
  const ByteSpan image = TRY(Slice(fromTag, ImageOffset, imageSize));
  const CsmeResult<CsmeVersion> version = GetCsmePartitionVersion(image, place.partition);
  if (!version)
    return EFI_NOT_FOUND;
  switch (place.source) {
    case Source::MajorAndMinor:
      return Combine(version->major, version->minor);
    case Source::HotfixAndBuild:
      return Combine(version->hotfix, version->build);
    default:
      return version->build;
  }
}

Result<uint32_t> ReadVersion(const VersionPlace& place, const Capsule& capsule) {
  if (place.source == Source::PdtVariable)
    return ReadVariableAs<uint32_t>(PdtUpdVersionVariable);
  if (place.source == Source::RetimerParameters)
    return TRY(FindRetimerSections(capsule)).version;

  // The tag may also occur in the code that comes with the image.
  for (ByteSpan rest = capsule.Body(); !rest.empty(); rest = rest.subspan(1)) {
    if (!StartsWithTag(rest, place.tag))
      continue;
    if (const Result<uint32_t> version = VersionAtTag(place, rest))
      return version;
  }
  return EFI_NOT_FOUND;
}

}  // namespace

uint32_t GetDeviceCapsuleVersion(const Capsule& capsule) {
  for (const VersionPlace& place : DeviceCapsuleVersionTable) {
    if (place.capsule == capsule.Guid())
      return ReadVersion(place, capsule).ValueOr(0);
  }
  return 0;
}

}  // namespace qyx::retimer
