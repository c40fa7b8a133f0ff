#include "update/retimer_fmp/checks/csme_image.h"

#include <array>

namespace qyx::retimer {
namespace {

using enum CsmeError;
using std::unexpected;

struct FptHeader {
  static constexpr Signature ExpectedSignature = "$FPT"_signature;
  static constexpr uint32_t MostEntries = 57;

  uint8_t preamble[16];
  Signature signature;
  uint32_t entryCount;
  uint8_t unused[24];
};
static_assert(sizeof(FptHeader) == 48);

struct FptEntry {
  Signature name;
  uint32_t owner;
  uint32_t offset;
  uint32_t length;
  uint8_t unused[16];
};
static_assert(sizeof(FptEntry) == 32);

struct CpdHeader {
  static constexpr Signature ExpectedSignature = "$CPD"_signature;
  static constexpr uint32_t MostEntries = 256;

  Signature signature;
  uint32_t entryCount;
  uint16_t versions;
  uint8_t headerLength;
  uint8_t checksum;
  Signature name;
};
static_assert(sizeof(CpdHeader) == 16);

struct CpdEntry {
  static constexpr BitField Offset{0, 25};

  std::array<Signature, 3> name;
  uint32_t offsetAndFlags;
  uint32_t length;
  uint32_t reserved;
};
static_assert(sizeof(CpdEntry) == 24);

struct ManifestHeader {
  static constexpr Signature ExpectedSignature = "$MN2"_signature;
  static constexpr uint32_t FewestDwords = 0x21;
  static constexpr uint32_t MostDwords = 0x800;

  uint32_t type;
  uint32_t headerDwords;
  uint32_t unused[4];
  uint32_t totalDwords;
  Signature signature;
  uint32_t reserved;
  CsmeVersion version;
  uint8_t rest[84];
};
static_assert(sizeof(ManifestHeader) == 128 && offsetof(ManifestHeader, version) == 36);

struct ExtensionHeader {
  uint32_t type;
  uint32_t length;  // With this header.
};

struct Extension22 {
  static constexpr uint32_t Type = 22;

  ExtensionHeader header;
  Signature name;
  uint32_t partitionLength;
  uint32_t unused[2];
  uint32_t subKey;
  uint8_t rest[60];
};
static_assert(sizeof(Extension22) == 0x58 && offsetof(Extension22, subKey) == 24);

// What a chain of directories may start with.
constexpr std::array KnownPartitions{
    "IOMP"_signature, "IUNP"_signature, "TBTP"_signature, "FTPR"_signature, "GBST"_signature,
    "NPHY"_signature, "PPHY"_signature, "SPHY"_signature, "PCHC"_signature, "ISHC"_signature,
    "ISIC"_signature, "WCOD"_signature, "ISIF"_signature, "SAMF"_signature, "LOCL"_signature,
    "OEMP"_signature, "PMCP"_signature};

CsmeResult<AddressRange> FindInFptTable(ByteSpan image, Signature name) {
  const CsmeResult<FptTable> table = ValidateFptTable(image);
  if (!table)
    return unexpected{table.error()};
  for (ByteReader entries{table->entries}; const auto entry = entries.Read<FptEntry>();) {
    if (entry->name == name && entry->length != 0)
      return AddressRange{entry->offset, entry->length};
  }
  return unexpected{PartitionNotFound};
}

CsmeResult<ByteSpan> ManifestAt(ByteSpan directory, uint32_t offset) {
  const auto header = ReadAt<ManifestHeader>(directory, offset);
  if (!header)
    return unexpected{OutOfBounds};
  if (header->signature != ManifestHeader::ExpectedSignature)
    return unexpected{BadFormat};
  return directory.subspan(offset);
}

CsmeResult<ByteSpan> ExtensionsOf(ByteSpan manifest) {
  const ManifestHeader header = *ReadAt<ManifestHeader>(manifest);
  const size_t size = header.totalDwords * sizeof(uint32_t);
  if (header.totalDwords > ManifestHeader::MostDwords || size > manifest.size())
    return unexpected{OutOfBounds};
  if (header.totalDwords < ManifestHeader::FewestDwords ||
      header.headerDwords >= header.totalDwords)
    return unexpected{BadFormat};
  return manifest.first(size).subspan(header.headerDwords * sizeof(uint32_t));
}

CsmeResult<uint32_t> ReadExtension22(ByteSpan directory, Signature name,
                                     uint32_t Extension22::* field) {
  const CsmeResult<ByteSpan> manifest = FindPartitionManifest(directory, name);
  const CsmeResult<ByteSpan> extensions = manifest ? ExtensionsOf(*manifest) : manifest;
  if (!extensions)
    return unexpected{extensions.error()};

  for (ByteSpan rest = *extensions; !rest.empty();) {
    const auto header = ReadAt<ExtensionHeader>(rest);
    if (!header || header->length < sizeof(ExtensionHeader) || header->length > rest.size())
      return unexpected{BadFormat};
    if (header->type == Extension22::Type && header->length >= sizeof(Extension22))
      return (*ReadAt<Extension22>(rest)).*field;
    rest = rest.subspan(header->length);
  }
  return unexpected{ExtensionNotFound};
}

}  // namespace

CsmeResult<CsmeVersion> GetCsmePartitionVersion(ByteSpan image, Signature name) {
  if (image.data() == nullptr)
    return unexpected{BadArgument};
  const CsmeResult<AddressRange> partition = FindCsmePartition(image, name);
  if (!partition)
    return unexpected{partition.error()};
  const CsmeResult<ByteSpan> manifest = FindPartitionManifest(image.subspan(partition->base), name);
  if (!manifest)
    return unexpected{manifest.error()};
  return ReadAt<ManifestHeader>(*manifest)->version;
}

CsmeResult<AddressRange> FindCsmePartition(ByteSpan image, Signature name) {
  const auto table = ReadAt<FptHeader>(image);
  if (!table)
    return unexpected{OutOfBounds};
  if (table->signature == FptHeader::ExpectedSignature)
    return FindInFptTable(image, name);

  const CpdHeader first = *ReadAt<CpdHeader>(image);
  if (std::ranges::count(KnownPartitions, first.name) == 0)
    return unexpected{BadFormat};
  return WalkCpdChain(image, name);
}

CsmeResult<FptTable> ValidateFptTable(ByteSpan image) {
  const auto header = ReadAt<FptHeader>(image);
  if (!header)
    return unexpected{OutOfBounds};
  if (header->signature != FptHeader::ExpectedSignature)
    return unexpected{NoPartitionTable};
  if (header->entryCount == 0 || header->entryCount > FptHeader::MostEntries)
    return unexpected{BadFormat};
  // The entries start after the preamble as well as the header, so a bound of one header's
  // size more than the entries would let the last entry run past the image.
  const Result<ByteSpan> entries =
      Slice(image, sizeof(FptHeader), header->entryCount * sizeof(FptEntry));
  if (!entries)
    return unexpected{OutOfBounds};

  uint64_t highestEnd = 0;
  for (ByteReader reader{*entries}; const auto entry = reader.Read<FptEntry>();)
    highestEnd = std::max(highestEnd, uint64_t{entry->offset} + entry->length);
  if (highestEnd > image.size())
    return unexpected{BadFormat};
  return FptTable{*entries, highestEnd};
}

CsmeResult<AddressRange> WalkCpdChain(ByteSpan image, Signature name, uint32_t subKey) {
  uint64_t offset = 0;
  do {
    const ByteSpan directory = image.subspan(offset);
    const auto header = ReadAt<CpdHeader>(directory);
    if (!header)
      return unexpected{OutOfBounds};
    const CsmeResult<uint32_t> length = ManifestExt22Field12(directory, header->name);
    if (!length)
      return unexpected{length.error()};
    if (*length == 0)
      return unexpected{BadFormat};

    if (header->name == name && (subKey == 0 || ManifestExt22Field24(directory, name) == subKey)) {
      if (*length > directory.size())
        return unexpected{BadFormat};
      return AddressRange{offset, *length};
    }
    offset += *length;
  } while (offset < image.size());
  return unexpected{PartitionNotFound};
}

CsmeResult<ByteSpan> FindPartitionManifest(ByteSpan directory, Signature name) {
  if (directory.data() == nullptr)
    return unexpected{BadArgument};
  const auto header = ReadAt<CpdHeader>(directory);
  if (!header)
    return unexpected{OutOfBounds};
  if (header->signature != CpdHeader::ExpectedSignature || header->name != name)
    return unexpected{BadFormat};
  const Result<ByteSpan> entries =
      Slice(directory, header->headerLength, header->entryCount * sizeof(CpdEntry));
  if (header->entryCount == 0 || header->entryCount > CpdHeader::MostEntries || !entries)
    return unexpected{OutOfBounds};

  const std::array<Signature, 3> manifestName{name, ".man"_signature, 0};
  for (ByteReader reader{*entries}; const auto entry = reader.Read<CpdEntry>();) {
    if (entry->name == manifestName)
      return ManifestAt(directory, CpdEntry::Offset.Get(entry->offsetAndFlags));
  }
  return unexpected{ManifestNotFound};
}

CsmeResult<uint32_t> ManifestExt22Field12(ByteSpan directory, Signature name) {
  return ReadExtension22(directory, name, &Extension22::partitionLength);
}

CsmeResult<uint32_t> ManifestExt22Field24(ByteSpan directory, Signature name) {
  return ReadExtension22(directory, name, &Extension22::subKey);
}

}  // namespace qyx::retimer
