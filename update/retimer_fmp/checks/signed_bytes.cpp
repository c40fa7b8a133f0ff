#include "update/retimer_fmp/checks/signed_bytes.h"

namespace qyx::retimer {
namespace {

constexpr uint16_t DosMagic = 0x5A4D;
constexpr size_t PeHeaderPointer = 0x3C;

struct PeHeader {
  Signature signature;
  uint16_t machine;
  uint16_t sectionCount;
  uint32_t unused[3];
  uint16_t optionalHeaderSize;
  uint16_t characteristics;
};
static_assert(sizeof(PeHeader) == 24);

// Offsets in the optional header.
constexpr size_t SizeOfHeaders = 60;
constexpr size_t Checksum = 64;
constexpr size_t DirectoryCountOfPe32 = 92;
constexpr size_t DirectoryCountOfPe32Plus = 108;
constexpr uint16_t Pe32Magic = 0x10B;

struct DataDirectory {
  uint32_t address;
  uint32_t size;
};
constexpr size_t CertificateDirectory = 4;

struct SectionHeader {
  char name[8];
  uint32_t virtualSize;
  uint32_t virtualAddress;
  uint32_t size;
  uint32_t offset;
  uint32_t unused[4];
};
static_assert(sizeof(SectionHeader) == 40);

// Where the directory entry of the certificate table lies. An image without one has no signature.
Result<uint64_t> FindCertificateEntry(ByteSpan image, uint64_t optionalHeader) {
  const bool isPe32 = TRY(ReadAt<uint16_t>(image, optionalHeader)) == Pe32Magic;
  const uint64_t count =
      optionalHeader + (isPe32 ? DirectoryCountOfPe32 : DirectoryCountOfPe32Plus);
  if (TRY(ReadAt<uint32_t>(image, count)) <= CertificateDirectory)
    return EFI_INVALID_PARAMETER;
  return count + sizeof(uint32_t) + CertificateDirectory * sizeof(DataDirectory);
}

}  // namespace

Result<SignedBytes> SignedBytes::Of(ByteSpan image) {
  SignedBytes bytes;
  const EFI_STATUS status = bytes.FindRanges(image);
  TRY(status == EFI_INVALID_PARAMETER ? EFI_LOAD_ERROR : status);
  std::sort(bytes.ranges_.begin(), bytes.ranges_.end(),
            [](AddressRange left, AddressRange right) { return left.base < right.base; });
  return bytes;
}

EFI_STATUS SignedBytes::FindRanges(ByteSpan image) {
  const bool hasDosHeader = TRY(ReadAt<uint16_t>(image)) == DosMagic;
  const uint64_t start = hasDosHeader ? TRY(ReadAt<uint32_t>(image, PeHeaderPointer)) : 0;
  const auto header = TRY(ReadAt<PeHeader>(image, start));
  if (header.signature != "PE\0\0"_signature)
    return EFI_INVALID_PARAMETER;

  // The headers, but for the two fields that signing changes.
  const uint64_t optionalHeader = start + sizeof header;
  const uint64_t checksum = optionalHeader + Checksum;
  const uint64_t certificateEntry = TRY(FindCertificateEntry(image, optionalHeader));
  uint64_t hashed = TRY(ReadAt<uint32_t>(image, optionalHeader + SizeOfHeaders));
  TRY(Add(image, 0, checksum));
  TRY(Add(image, checksum + sizeof(uint32_t), certificateEntry));
  TRY(Add(image, certificateEntry + sizeof(DataDirectory), hashed));

  ByteReader sections{image};
  TRY(sections.Seek(optionalHeader + header.optionalHeaderSize));
  for (size_t index = 0; index < header.sectionCount; ++index) {
    const auto section = TRY(sections.Read<SectionHeader>());
    TRY(Add(image, section.offset, uint64_t{section.offset} + section.size));
    hashed += section.size;
  }

  // What follows goes by sizes alone, wherever the sections and the certificate table really lie.
  const uint32_t certificateSize = TRY(ReadAt<DataDirectory>(image, certificateEntry)).size;
  if (certificateSize > image.size())
    return EFI_INVALID_PARAMETER;
  return Add(image, hashed, image.size() - certificateSize);
}

EFI_STATUS SignedBytes::Add(ByteSpan image, uint64_t start, uint64_t end) {
  if (end <= start)
    return EFI_SUCCESS;
  const ByteSpan bytes = TRY(Slice(image, start, end - start));
  return ranges_.Append({AddressOf(bytes.data()), bytes.size()});
}

bool SignedBytes::Cover(ByteSpan block) const {
  uint64_t coveredUpTo = AddressOf(block.data());
  for (const AddressRange& range : ranges_) {
    if (range.Contains(coveredUpTo))
      coveredUpTo = range.End();
  }
  return coveredUpTo - AddressOf(block.data()) >= block.size();
}

}  // namespace qyx::retimer
