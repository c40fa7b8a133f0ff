// Walks the bytes of a flash device map, and never beyond them.
#pragma once

#include <optional>

#include "include/flash_device_map.h"
#include "platform/runtime/bytes.h"

namespace qyx {

class FlashMapReader {
 public:
  // EFI_SECURITY_VIOLATION for a bad checksum; EFI_NOT_FOUND for anything else that is no map.
  static Result<FlashMapReader> Open(ByteSpan map);

  size_t VisibleCount() const;

  // With no `id`, any id matches.
  Result<FlashDeviceMapEntry> Find(const EFI_GUID& type, const std::optional<EFI_GUID>& id,
                                   uint8_t instance) const;

  // EFI_NOT_FOUND for an entry that reaches beyond the end of the flash.
  Result<AddressRange> RegionOf(const FlashDeviceMapEntry& entry) const;

 private:
  FlashMapReader(const FlashDeviceMapHeader& header, ByteSpan map) : header_(header), map_(map) {}

  Result<FlashDeviceMapEntry> EntryAt(size_t index) const;

  FlashDeviceMapHeader header_;
  ByteSpan map_;
};

}  // namespace qyx
