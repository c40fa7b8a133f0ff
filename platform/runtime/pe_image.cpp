#include "platform/runtime/pe_image.h"

namespace qyx {
namespace {

constexpr uint16_t DosMagic = 0x5A4D;
constexpr size_t DosHeaderPointerOffset = 0x3C;
constexpr Signature PeSignature = "PE\0\0"_signature;
constexpr uint16_t Pe32Magic = 0x10B;
constexpr uint16_t Pe32PlusMagic = 0x20B;
constexpr size_t Pe32DirectoryCountOffset = 92;
constexpr size_t Pe32PlusDirectoryCountOffset = 108;

struct FileHeader {
  Signature signature;
  uint16_t machine;
  uint16_t sectionCount;
  uint32_t unused[3];
  uint16_t optionalHeaderSize;
  uint16_t characteristics;
};
static_assert(sizeof(FileHeader) == 24);

}  // namespace

Result<PeLayout> PeLayout::Of(ByteSpan image) {
  const bool hasDosHeader = TRY(ReadAt<uint16_t>(image)) == DosMagic;
  const uint64_t start = hasDosHeader ? TRY(ReadAt<uint32_t>(image, DosHeaderPointerOffset)) : 0;
  const auto header = TRY(ReadAt<FileHeader>(image, start));
  if (header.signature != PeSignature)
    return EFI_UNSUPPORTED;
  const uint64_t optionalHeader = start + sizeof header;
  return PeLayout{.optionalHeader = optionalHeader,
                  .sectionTable = optionalHeader + header.optionalHeaderSize,
                  .sectionCount = header.sectionCount,
                  .magic = TRY(ReadAt<uint16_t>(image, optionalHeader))};
}

bool PeLayout::HasKnownMagic() const { return magic == Pe32Magic || magic == Pe32PlusMagic; }

uint64_t PeLayout::DirectoryCountField() const {
  return optionalHeader +
         (magic == Pe32Magic ? Pe32DirectoryCountOffset : Pe32PlusDirectoryCountOffset);
}

Result<uint64_t> PeLayout::FindDirectoryEntry(ByteSpan image, size_t index) const {
  if (TRY(ReadAt<uint32_t>(image, DirectoryCountField())) <= index)
    return EFI_NOT_FOUND;
  return DirectoryCountField() + sizeof(uint32_t) + index * sizeof(PeDirectory);
}

Result<PeImage> PeImage::Parse(ByteSpan image) {
  if (TRY(ReadAt<uint16_t>(image)) != DosMagic)
    return EFI_UNSUPPORTED;
  const PeLayout layout = TRY(PeLayout::Of(image));
  if (!layout.HasKnownMagic())
    return EFI_UNSUPPORTED;

  ByteReader headers{TRY(Slice(image, 0, layout.sectionTable))};
  TRY(headers.Seek(layout.DirectoryCountField()));
  const uint64_t directoryCount = TRY(headers.Read<uint32_t>());
  const ByteSpan directories = TRY(headers.ReadBytes(directoryCount * sizeof(PeDirectory)));
  const ByteSpan sections =
      TRY(Slice(image, layout.sectionTable, layout.sectionCount * sizeof(PeSection)));
  return PeImage{directories, sections};
}

Result<PeDirectory> PeImage::Directory(size_t index) const {
  const auto directory = ReadAt<PeDirectory>(directories_, index * sizeof(PeDirectory));
  if (!directory || directory->address == 0 || directory->size == 0)
    return EFI_NOT_FOUND;
  return directory;
}

Result<PeSection> PeImage::FindSection(AsciiView name) const {
  ByteReader reader{sections_};
  while (const auto section = reader.Read<PeSection>()) {
    if (ViewOf(section->name, sizeof section->name) == name)
      return section;
  }
  return EFI_NOT_FOUND;
}

}  // namespace qyx
