// The input is a flash device map.
#include <vector>

#include "library/flash_map/map_reader.h"

using namespace qyx;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  // Hardly any mutation of the header would get past the checksum.
  if (size >= sizeof(FlashDeviceMapHeader)) {
    bytes[offsetof(FlashDeviceMapHeader, reserved)] -=
        Sum8(ByteSpan{bytes}.first(sizeof(FlashDeviceMapHeader)));
  }
  const auto map = FlashMapReader::Open(bytes);
  if (!map)
    return 0;

  size_t found = 0;
  for (uint8_t instance = 1; instance != 0; ++instance) {
    const auto entry = map->Find(FactoryCopyRegion, std::nullopt, instance);
    if (!entry)
      break;
    ++found;
    VERIFY(Succeeded(map->Find(FactoryCopyRegion, entry->id, 1)));
    const AddressRange region = map->RegionOf(*entry).ValueOr({});
    VERIFY(FitsIn(region.base, region.size, FlashEndAddress));
  }
  VERIFY(found <= map->VisibleCount());
  VERIFY(map->VisibleCount() <= size / sizeof(FlashDeviceMapEntry));
  return 0;
}
