// BootOrderPolicyDxe: tells the boot manager where each option belongs in BootOrder.
#pragma once

#include "boot/boot_order_policy/classifier.h"
#include "platform/runtime/event.h"

namespace qyx::boot_order {

class BootOrderPolicy : public BootOrderPolicyProtocol {
 public:
  explicit BootOrderPolicy(const Settings& settings);

  EFI_STATUS Start();

 private:
  EFI_STATUS PlaceNewLegacyOption(BOOLEAN legacyFirst, size_t reserved, const BBS_TABLE* entry,
                                  uint16_t bbsIndex, uint16_t* bootOrder,
                                  const size_t* bootOrderSize);
  EFI_STATUS FindInsertPosition(BOOLEAN legacyFirst, const uint16_t* bootOrder, size_t count,
                                const EFI_DEVICE_PATH_PROTOCOL* newPath, size_t* index);
  EFI_STATUS SortBootOrderByType(uint16_t* bootOrder, size_t count, uint8_t mode);
  EFI_STATUS RemoveOptionsOfType(uint16_t* bootOrder, uint16_t* count, BootTypeCode code);
  EFI_STATUS MoveFirstDiskToFront(uint16_t* bootOrder, size_t count);
  EFI_STATUS OrderNetworkOptions(uint16_t* bootOrder, size_t count);
  EFI_STATUS PrefixLegacyDescription(char16_t** description, const BBS_TABLE* entry,
                                     uint16_t bbsIndex);
  EFI_STATUS RemoveRecoveryOption(uint16_t* bootOrder, uint16_t* count, BOOLEAN enable);

  Result<Vector<uint16_t>> Sorted(std::span<const uint16_t> numbers, uint8_t mode);
  void OnBootManagerInstalled();

  boot_library::Settings librarySettings_;
  Classifier classifier_;
  Vector<uint16_t> sortCache_;  // Empty before the first sort.
  Event bootManagerInstalled_;
};

}  // namespace qyx::boot_order
