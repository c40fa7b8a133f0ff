// Keeps the shared `FmpCacheProtocol` up to date, and finds image types in it.
#pragma once

#include "include/capsule_delivery.h"
#include "platform/runtime/event.h"

namespace qyx::capsule_delivery {

struct FmpTarget {
  EFI_FIRMWARE_MANAGEMENT_PROTOCOL* fmp;  // Null once the operating system has moved addresses.
  EFI_FIRMWARE_IMAGE_DESCRIPTOR descriptor;
};

class FmpCache {
 public:
  EFI_STATUS Start();

  // EFI_UNSUPPORTED when no instance has an image of the type.
  Result<FmpTarget> FindFmpForImageType(const EFI_GUID& imageType);

 private:
  EFI_STATUS JoinSharedCache();
  EFI_STATUS RefreshFmpCache();
  const FmpCacheEntry* LookupFmpCacheEntry(EFI_HANDLE handle) const;
  void ConvertFmpCachePointers();
  std::span<FmpCacheEntry> Entries() const { return {shared_->entries, shared_->count}; }

  FmpCacheProtocol* shared_ = nullptr;
  bool virtualMode_ = false;
  Event fmpInstalled_;
  Event addressChange_;
};

}  // namespace qyx::capsule_delivery
