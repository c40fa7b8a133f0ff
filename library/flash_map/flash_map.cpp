#include "library/flash_map/flash_map.h"

#include "include/pcd_tokens.h"
#include "library/flash_map/map_reader.h"
#include "platform/hardware/io.h"
#include "platform/runtime/event.h"

namespace qyx {
namespace {

class FlashDeviceMapLibrary {
 public:
  EFI_STATUS Start() {
    if (InSmm())
      return smramCopy_.AppendAll(ReadPcd());
    return exitBootServices_.CreateInGroup(EFI_EVENT_GROUP_EXIT_BOOT_SERVICES, TPL_NOTIFY,
                                           [this] { FdmExitBootServicesNotify(); });
  }

  EFI_STATUS CheckRequest(uint8_t instance = 1) const {
    if (atRuntime_)
      return EFI_UNSUPPORTED;
    return instance == 0 ? EFI_INVALID_PARAMETER : EFI_SUCCESS;
  }

  Result<FlashMapReader> OpenMap() const {
    return FlashMapReader::Open(InSmm() ? ByteSpan{smramCopy_} : ReadPcd());
  }

 private:
  static ByteSpan ReadPcd() { return GetPcd(FlashDeviceMapPcd).ValueOr({}); }

  // The event stays open: closing it would free memory, which is forbidden by now.
  void FdmExitBootServicesNotify() { atRuntime_ = true; }

  Bytes smramCopy_;
  Event exitBootServices_;
  bool atRuntime_ = false;
};

const FlashDeviceMapLibrary& Library() { return ImageState<FlashDeviceMapLibrary>(); }

Result<AddressRange> FindRegion(const EFI_GUID& type, const std::optional<EFI_GUID>& id,
                                uint8_t instance) {
  const auto map = Library().OpenMap();
  if (!map)
    return EFI_NOT_FOUND;
  return map->RegionOf(TRY(map->Find(type, id, instance)));
}

}  // namespace

EFI_STATUS FdmLibConstructor() { return StartOnce<FlashDeviceMapLibrary>(); }

Result<size_t> FdmGetEntryCount() {
  TRY(Library().CheckRequest());
  return TRY(Library().OpenMap()).VisibleCount();
}

Result<FlashDeviceMapEntry> FdmGetEntry(const EFI_GUID& type, uint8_t instance) {
  TRY(Library().CheckRequest(instance));
  return TRY(Library().OpenMap()).Find(type, std::nullopt, instance);
}

Result<AddressRange> FdmGetRegion(const EFI_GUID& type, uint8_t instance) {
  TRY(Library().CheckRequest());
  return FindRegion(type, std::nullopt, instance);
}

Result<AddressRange> FdmFindRegionById(const EFI_GUID& type, const EFI_GUID& id, uint8_t instance) {
  TRY(Library().CheckRequest(instance));
  return FindRegion(type, id, instance);
}

uint64_t FdmGetRegionAddress(const EFI_GUID& type, uint8_t instance) {
  return FdmGetRegion(type, instance).ValueOr({}).base;
}

uint64_t FdmGetRegionSize(const EFI_GUID& type, uint8_t instance) {
  return FdmGetRegion(type, instance).ValueOr({}).size;
}

uint64_t FdmGetRegionAddressById(const EFI_GUID& type, const EFI_GUID& id, uint8_t instance) {
  return FdmFindRegionById(type, id, instance).ValueOr({}).base;
}

uint64_t FdmGetRegionSizeById(const EFI_GUID& type, const EFI_GUID& id, uint8_t instance) {
  return FdmFindRegionById(type, id, instance).ValueOr({}).size;
}

Result<Bytes> ReadFlashRange(AddressRange range) {
  Bytes copy = TRY(Bytes::WithSize(range.size));
  ReadMmioBytes(range.base, copy);
  return copy;
}

}  // namespace qyx
