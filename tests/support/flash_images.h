// Builds what lies in flash: device maps, variables, stores and store images.
#pragma once

#include "include/flash_device_map.h"
#include "include/variable_store.h"
#include "platform/runtime/variable.h"
#include "tests/support/test_bed.h"

namespace qyx::test {

inline void LoadFlash(uint64_t address, const Blob& content) {
  Bed().devices.flash.cells.Load(board::Flash::OffsetOf(address), content);
}

inline Blob FlashAt(uint64_t address, size_t size) {
  Blob content(size);
  VERIFY(Bed().devices.flash.cells.Read(board::Flash::OffsetOf(address), content));
  return content;
}

inline constexpr uint64_t MapFlashBase = 0xFF400000;

inline FlashDeviceMapEntry MapEntry(EFI_GUID type, AddressRange range, EFI_GUID id = {},
                                    uint32_t attributes = 0) {
  // An entry holds its offset from the map's flash base, so a range at 0xFF500000 is stored as
  // 0x100000. A range must not start below that base.
  return {type, id, range.base - MapFlashBase, range.size, attributes};
}

// `edit` changes the header before its checksum is made.
inline Blob DeviceMap(const std::vector<FlashDeviceMapEntry>& entries,
                      const std::function<void(FlashDeviceMapHeader&)>& edit = {},
                      uint32_t entrySize = sizeof(FlashDeviceMapEntry)) {
  Blob rows;
  // A larger `entrySize` pads each entry with 0xEE, so a reader that steps by the struct's size
  // instead of the header's field meets junk. It must not be smaller than the struct, or the
  // subtraction wraps.
  for (const FlashDeviceMapEntry& entry : entries)
    rows = Join(rows, entry, Blob(entrySize - sizeof entry, 0xEE));
  FlashDeviceMapHeader header{.signature = FlashDeviceMapSignature,
                              .mapLength = static_cast<uint32_t>(sizeof header + rows.size()),
                              .firstEntryOffset = sizeof header,
                              .entrySize = entrySize,
                              .reserved = 0,
                              .flashBase = MapFlashBase};
  if (edit)
    edit(header);
  // `reserved` must still be 0 here, as it is part of the sum. The negated sum then makes the
  // header's bytes add up to 0 modulo 256: a sum of 0x3C gives 0xC4. The rows are not covered.
  header.reserved = static_cast<uint8_t>(-Sum8(BytesOf(header)));
  return Join(header, rows);
}

inline Blob FlashVariable(const VariableId& id, const Blob& data,
                          VariableState state = VariableState::Added, uint32_t attributes = 7) {
  // The terminator counts in the name's size, which is in bytes: a name of two characters takes 6.
  const Blob name = Join(std::u16string{id.name}, u'\0');
  return Join(VariableHeader{.startId = VariableHeader::ExpectedStartId,
                             .state = state,
                             .attributes = attributes,
                             .nameSize = static_cast<uint32_t>(name.size()),
                             .dataSize = static_cast<uint32_t>(data.size()),
                             .vendorGuid = id.vendor},
              name, data);
}

// A healthy store, just large enough unless `fields` gives a size. The signature makes the form.
inline Blob FlashStore(const Blob& content, StoreHeaderFields fields = {},
                       const Blob& signature = BlobOf(VssStoreHeader::ExpectedSignature)) {
  // The size counts the signature and the fields as well as the content. A size from the caller is
  // only recorded: the result is not padded to it.
  if (fields.size == 0)
    fields.size = static_cast<uint32_t>(signature.size() + sizeof fields + content.size());
  fields.format = StoreHeaderFields::Formatted;
  fields.state = StoreHeaderFields::Healthy;
  return Join(signature, fields, content);
}

// A store behind a volume header that is made of `filler`.
inline Blob StoreImage(const Blob& content, uint8_t filler = 0) {
  // The size in the store leaves out the volume header, since FlashStore is given only the
  // content.
  return Join(Blob(StoreImageVolumeHeaderSize, filler), FlashStore(content));
}

}  // namespace qyx::test
