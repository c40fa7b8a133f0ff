#include "update/retimer_fmp/checks/signed_bytes.h"

#include "platform/runtime/pe_image.h"

namespace qyx::retimer {

Result<SignedBytes> SignedBytes::Of(ByteSpan image) {
  SignedBytes bytes;
  const EFI_STATUS status = bytes.FindRanges(image);
  if (Failed(status))
    return status == EFI_OUT_OF_RESOURCES ? status : EFI_LOAD_ERROR;
  std::sort(bytes.ranges_.begin(), bytes.ranges_.end(),
            [](AddressRange left, AddressRange right) { return left.base < right.base; });
  return bytes;
}

EFI_STATUS SignedBytes::FindRanges(ByteSpan image) {
  const PeLayout layout = TRY(PeLayout::Of(image));

  // The headers, but for the two fields that signing changes.
  const uint64_t checksum = layout.ChecksumField();
  const uint64_t certificateEntry = TRY(layout.FindDirectoryEntry(image, PeCertificateDirectory));
  uint64_t hashed = TRY(ReadAt<uint32_t>(image, layout.SizeOfHeadersField()));
  TRY(Add(image, 0, checksum));
  TRY(Add(image, checksum + sizeof(uint32_t), certificateEntry));
  TRY(Add(image, certificateEntry + sizeof(PeDirectory), hashed));

  ByteReader sections{image};
  TRY(sections.Seek(layout.sectionTable));
  for (size_t index = 0; index < layout.sectionCount; ++index) {
    const auto section = TRY(sections.Read<PeSection>());
    TRY(Add(image, section.rawOffset, uint64_t{section.rawOffset} + section.rawSize));
    hashed += section.rawSize;
  }

  // What follows goes by sizes alone, wherever the sections and the certificate table really lie.
  const uint32_t certificateSize = TRY(ReadAt<PeDirectory>(image, certificateEntry)).size;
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
