#include "setuppointer/bridge/version_resource.h"

#include "platform/runtime/pe_image.h"

namespace qyx::pointer {
namespace {

constexpr size_t ResourceDirectoryIndex = 2;
constexpr uint32_t VersionResourceType = 16;
constexpr uint32_t FixedInformationSignature = 0xFEEF04BD;

struct ResourceDirectory {
  uint32_t unused[3];
  uint16_t namedEntryCount;
  uint16_t numberedEntryCount;
};

struct ResourceEntry {
  static constexpr uint32_t IsDirectory = Bit(31);

  uint32_t id;
  uint32_t offset;  // From the start of the section.
};

struct ResourceData {
  uint32_t address;  // From the start of the image.
  uint32_t size;
};

// The entry with that id, or the first one.
Result<ResourceEntry> FindEntry(ByteSpan resources, uint32_t directoryOffset,
                                std::optional<uint32_t> id = std::nullopt) {
  ByteReader reader{resources};
  TRY(reader.Seek(directoryOffset));
  const auto directory = TRY(reader.Read<ResourceDirectory>());
  for (int i = 0; i < directory.namedEntryCount + directory.numberedEntryCount; ++i) {
    const auto entry = TRY(reader.Read<ResourceEntry>());
    if (!id || entry.id == *id)
      return entry;
  }
  return EFI_NOT_FOUND;
}

Result<ResourceEntry> FirstEntryBelow(ByteSpan resources, ResourceEntry parent) {
  if ((parent.offset & ResourceEntry::IsDirectory) == 0)
    return EFI_NOT_FOUND;
  return FindEntry(resources, parent.offset & ~ResourceEntry::IsDirectory);
}

Result<ByteSpan> FindVersionBlock(ByteSpan image) {
  const PeImage headers = TRY(PeImage::Parse(image));
  TRY(headers.Directory(ResourceDirectoryIndex));
  const PeSection section = TRY(headers.FindSection(".rsrc"));
  const ByteSpan resources = TRY(Slice(image, section.virtualAddress, section.virtualSize));

  // The tree's levels are type, name and language.
  const ResourceEntry type = TRY(FindEntry(resources, 0, VersionResourceType));
  const ResourceEntry name = TRY(FirstEntryBelow(resources, type));
  const ResourceEntry language = TRY(FirstEntryBelow(resources, name));
  const auto data = TRY(ReadAt<ResourceData>(resources, language.offset));
  return Slice(image, data.address, data.size);
}

EFI_STATUS CheckVersionBlock(ByteSpan block) {
  constexpr size_t HeaderSize = 3 * sizeof(uint16_t);
  static constexpr char16_t Key[] = u"VS_VERSION_INFO";
  constexpr int MostPadding = 3;

  ByteReader reader{block};
  TRY(reader.Skip(HeaderSize));
  if (!Equal(TRY(reader.ReadBytes(sizeof Key)), BytesOf(Key)))
    return EFI_NOT_FOUND;
  for (int padding = 0; padding < MostPadding && TRY(reader.Peek<uint8_t>()) == 0; ++padding)
    TRY(reader.Skip(1));
  return TRY(reader.Read<uint32_t>()) == FixedInformationSignature ? EFI_SUCCESS : EFI_NOT_FOUND;
}

}  // namespace

bool HasVersionResource(ByteSpan image) {
  const auto block = FindVersionBlock(image);
  return block && Succeeded(CheckVersionBlock(*block));
}

}  // namespace qyx::pointer
