#include "platform/runtime/pe_image.h"

namespace qyx {
namespace {

constexpr uint16_t DosMagic = 0x5A4D;
constexpr size_t DosHeaderPointerOffset = 0x3C;
constexpr Signature PeSignature = "PE\0\0"_signature;
constexpr uint16_t Pe32Magic = 0x10B;
constexpr uint16_t Pe32PlusMagic = 0x20B;

struct FileHeader {
  Signature signature;
  uint16_t machine;
  uint16_t sectionCount;
  uint32_t unused[3];
  uint16_t optionalHeaderSize;
  uint16_t characteristics;
};
static_assert(sizeof(FileHeader) == 24);

Result<ByteSpan> DirectoriesIn(ByteSpan optionalHeader) {
  const auto magic = TRY(ReadAt<uint16_t>(optionalHeader));
  if (magic != Pe32Magic && magic != Pe32PlusMagic)
    return EFI_UNSUPPORTED;
  ByteReader reader{optionalHeader};
  TRY(reader.Seek(magic == Pe32Magic ? 92 : 108));
  const uint64_t count = TRY(reader.Read<uint32_t>());
  return reader.ReadBytes(count * sizeof(PeDirectory));
}

}  // namespace

Result<PeImage> PeImage::Parse(ByteSpan image) {
  if (TRY(ReadAt<uint16_t>(image)) != DosMagic)
    return EFI_UNSUPPORTED;
  ByteReader reader{image};
  TRY(reader.Seek(TRY(ReadAt<uint32_t>(image, DosHeaderPointerOffset))));
  const auto header = TRY(reader.Read<FileHeader>());
  if (header.signature != PeSignature)
    return EFI_UNSUPPORTED;
  const ByteSpan directories = TRY(DirectoriesIn(TRY(reader.ReadBytes(header.optionalHeaderSize))));
  return PeImage{directories, TRY(reader.ReadBytes(header.sectionCount * sizeof(PeSection)))};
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
