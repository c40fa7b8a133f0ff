#include "update/capsule_delivery/fmp_cache.h"

#include "library/capsule/firmware_resources.h"
#include "platform/runtime/protocol.h"

namespace qyx::capsule_delivery {
namespace {

using Fmp = EFI_FIRMWARE_MANAGEMENT_PROTOCOL;

// An instance that does not describe itself gets an entry too, so that it is not asked again.
FmpCacheEntry GetFmpImageInfo(Fmp& fmp) {
  Result<ImageInfo> info = ReadImageInfo(fmp, sizeof(EFI_FIRMWARE_IMAGE_DESCRIPTOR));
  if (!info)
    return {.fmp = &fmp};
  return {.fmp = &fmp,
          .imageInfoSize = info->bytes.size(),
          .descriptors = info->bytes.Release(),
          .descriptorCount = info->descriptorCount,
          .descriptorSize = info->descriptorSize};
}

template <typename T>
void ConvertPointer(T*& pointer) {
  if (pointer != nullptr)
    (void)RuntimeServices().ConvertPointer(0, reinterpret_cast<void**>(&pointer));
}

}  // namespace

EFI_STATUS FmpCache::Start() {
  TRY(JoinSharedCache());
  if (IsRuntimeDriver()) {
    TRY(addressChange_.CreateInGroup(EFI_EVENT_GROUP_VIRTUAL_ADDRESS_CHANGE, TPL_CALLBACK,
                                     [this] { ConvertFmpCachePointers(); }));
  }
  TRY(fmpInstalled_.CreateProtocolNotify(Fmp::Guid, TPL_CALLBACK,
                                         [this] { (void)RefreshFmpCache(); }));
  fmpInstalled_.Signal();
  return EFI_SUCCESS;
}

EFI_STATUS FmpCache::JoinSharedCache() {
  shared_ = FindProtocol<FmpCacheProtocol>();
  if (shared_ != nullptr)
    return EFI_SUCCESS;
  Owned<FmpCacheProtocol> cache = TRY(Make<FmpCacheProtocol>());
  TRY(InstallProtocol<FmpCacheProtocol>(*cache));
  shared_ = cache.release();
  return EFI_SUCCESS;
}

Result<FmpTarget> FmpCache::FindFmpForImageType(const EFI_GUID& imageType) {
  if (!virtualMode_)
    (void)RefreshFmpCache();
  for (const FmpCacheEntry& entry : Entries()) {
    const ImageDescriptors descriptors{
        {entry.descriptors, entry.imageInfoSize}, entry.descriptorCount, entry.descriptorSize};
    if (const auto descriptor = descriptors.Find(imageType))
      return FmpTarget{virtualMode_ ? nullptr : entry.fmp, *descriptor};
  }
  return EFI_UNSUPPORTED;
}

// A failure leaves the cache as it was.
EFI_STATUS FmpCache::RefreshFmpCache() {
  const Vector<EFI_HANDLE> handles = TRY(LocateHandles<Fmp>());
  const auto isCached = [this](EFI_HANDLE handle) {
    return LookupFmpCacheEntry(handle) != nullptr;
  };
  if (handles.size() == shared_->count && std::ranges::all_of(handles, isCached))
    return EFI_SUCCESS;

  auto entries = TRY(Vector<FmpCacheEntry>::WithSize(handles.size() + 1));
  size_t count = 0;
  for (EFI_HANDLE handle : handles) {
    if (const FmpCacheEntry* cached = LookupFmpCacheEntry(handle))
      entries[count++] = *cached;
    else if (Fmp* fmp = FindProtocol<Fmp>(handle))
      entries[count++] = GetFmpImageInfo(*fmp);
  }

  for (const FmpCacheEntry& old : Entries()) {
    if (std::ranges::find(entries, old.descriptors, &FmpCacheEntry::descriptors) == entries.end())
      FreePool(old.descriptors);
  }
  FreePool(shared_->entries);
  *shared_ = {count, entries.Release()};
  return EFI_SUCCESS;
}

const FmpCacheEntry* FmpCache::LookupFmpCacheEntry(EFI_HANDLE handle) const {
  const std::span<const FmpCacheEntry> entries = Entries();
  const auto entry = std::ranges::find(entries, FindProtocol<Fmp>(handle), &FmpCacheEntry::fmp);
  return entry != entries.end() ? &*entry : nullptr;
}

void FmpCache::ConvertFmpCachePointers() {
  virtualMode_ = true;
  for (FmpCacheEntry& entry : Entries()) {
    ConvertPointer(entry.fmp);
    ConvertPointer(entry.descriptors);
  }
  ConvertPointer(shared_->entries);
  ConvertPointer(shared_);
}

}  // namespace qyx::capsule_delivery
