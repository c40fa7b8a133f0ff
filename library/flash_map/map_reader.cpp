#include "library/flash_map/map_reader.h"

#include <algorithm>

namespace qyx {
namespace {

bool IsVisible(const FlashDeviceMapEntry& entry) {
  return (entry.attributes & FlashDeviceMapEntry::Hidden) == 0;
}

}  // namespace

Result<FlashMapReader> FlashMapReader::Open(ByteSpan map) {
  const auto header = ReadAt<FlashDeviceMapHeader>(map);
  if (!header || header->signature != FlashDeviceMapSignature)
    return EFI_NOT_FOUND;
  if (Sum8(BytesOf(*header)) != 0)
    return EFI_SECURITY_VIOLATION;
  if (header->entrySize < sizeof(FlashDeviceMapEntry))
    return EFI_NOT_FOUND;
  return FlashMapReader{*header, map.first(std::min(size_t{header->mapLength}, map.size()))};
}

size_t FlashMapReader::VisibleCount() const {
  size_t count = 0;
  for (size_t index = 0; const auto entry = EntryAt(index); ++index)
    count += IsVisible(*entry) ? 1 : 0;
  return count;
}

Result<FlashDeviceMapEntry> FlashMapReader::Find(const EFI_GUID& type,
                                                 const std::optional<EFI_GUID>& id,
                                                 uint8_t instance) const {
  size_t matches = 0;
  for (size_t index = 0; const auto entry = EntryAt(index); ++index) {
    if (IsVisible(*entry) && entry->type == type && (!id || entry->id == *id) &&
        ++matches == instance)
      return entry;
  }
  return EFI_NOT_FOUND;
}

Result<AddressRange> FlashMapReader::RegionOf(const FlashDeviceMapEntry& entry) const {
  // The checksum does not cover the entries, and callers read whatever address they are given.
  if (header_.flashBase > FlashEndAddress ||
      !FitsIn(entry.offset, entry.size, FlashEndAddress - header_.flashBase))
    return EFI_NOT_FOUND;
  return AddressRange{header_.flashBase + entry.offset, entry.size};
}

Result<FlashDeviceMapEntry> FlashMapReader::EntryAt(size_t index) const {
  return ReadAt<FlashDeviceMapEntry>(map_, header_.firstEntryOffset + index * header_.entrySize);
}

}  // namespace qyx
