// Capsules, and a firmware management instance that remembers what it is given.
#pragma once

#include <functional>
#include <string_view>

#include "include/capsule_delivery.h"
#include "platform/runtime/thunk.h"
#include "tests/support/test_bed.h"

namespace qyx::test {

inline constexpr EFI_GUID DeviceGuid = "7b0e5a42-93c1-4d6f-8e25-c4a1f96d03b7"_guid;
inline constexpr EFI_GUID UnclaimedGuid = "0c3d5e7f-1a2b-4c6d-8e9f-a0b1c2d3e4f5"_guid;

inline Blob Text(std::string_view text) { return BlobOf(text); }

inline Blob MakeCapsule(const EFI_GUID& guid, const Blob& body, uint32_t flags = 0) {
  constexpr uint32_t HeaderSize = sizeof(EFI_CAPSULE_HEADER);
  const auto size = static_cast<uint32_t>(HeaderSize + body.size());
  return Join(EFI_CAPSULE_HEADER{guid, HeaderSize, flags, size}, body);
}

template <typename T>
Blob Patched(Blob bytes, size_t offset, T value) {
  VERIFY(Succeeded(WriteAt(bytes, offset, value)));
  return bytes;
}

class FakeFmp : public EFI_FIRMWARE_MANAGEMENT_PROTOCOL, Pinned {
 public:
  using Progress = EFI_FIRMWARE_MANAGEMENT_UPDATE_IMAGE_PROGRESS;

  // One image of each type. Install it once it is as the test wants it.
  explicit FakeFmp(std::initializer_list<EFI_GUID> types)
      : EFI_FIRMWARE_MANAGEMENT_PROTOCOL{.GetImageInfo = Thunk<&FakeFmp::Describe>,
                                         .SetImage = Thunk<&FakeFmp::Apply>,
                                         .CheckImage = Thunk<&FakeFmp::Check>} {
    for (const EFI_GUID& type : types)
      descriptors.push_back({static_cast<uint8_t>(descriptors.size() + 1), type});
  }

  EFI_HANDLE Install() { return Bed().protocols.Install<EFI_FIRMWARE_MANAGEMENT_PROTOCOL>(*this); }

  std::vector<EFI_FIRMWARE_IMAGE_DESCRIPTOR> descriptors;
  size_t stride = 128;
  uint32_t verdict = IMAGE_UPDATABLE_VALID;
  std::function<EFI_STATUS(Progress progress)> onApply;

  std::vector<Blob> applied;
  std::vector<size_t> checkedSizes;

 private:
  EFI_STATUS Describe(size_t* size, EFI_FIRMWARE_IMAGE_DESCRIPTOR* buffer, uint32_t* version,
                      uint8_t* count, size_t* descriptorSize, uint32_t*, char16_t** packageName) {
    Blob all;
    for (const auto& descriptor : descriptors) {
      Blob one = BlobOf(descriptor);
      one.resize(stride);
      all = Join(all, one);
    }
    TRY(CopyOut(all, size, buffer));
    *version = EFI_FIRMWARE_IMAGE_DESCRIPTOR_VERSION;
    *count = static_cast<uint8_t>(descriptors.size());
    *descriptorSize = stride;
    *packageName = static_cast<char16_t*>(Bed().memory.CopyToPool(u"1", sizeof u"1"));
    return EFI_SUCCESS;
  }

  EFI_STATUS Apply(uint8_t index, const void* image, size_t size, const void*, Progress progress,
                   char16_t** abortReason) {
    applied.push_back(BlobAt(image, size));
    VERIFY(descriptors.at(index - 1).ImageTypeId == RecordAt<EFI_GUID>(applied.back()));
    *abortReason = static_cast<char16_t*>(Bed().memory.CopyToPool(u"?", sizeof u"?"));
    return onApply ? onApply(progress) : EFI_SUCCESS;
  }

  EFI_STATUS Check(uint8_t, const void*, size_t size, uint32_t* updatable) {
    checkedSizes.push_back(size);
    *updatable = verdict;
    return EFI_SUCCESS;
  }
};

}  // namespace qyx::test
