// The kind of device behind an entry of the legacy BIOS's boot table.
#pragma once

#include <optional>

#include "boot/boot_order_policy/order_tables.h"

namespace qyx::boot_order {

class LegacyClassifier {
 public:
  // Every USB hard disk is a `LegacyUsbHardDisk` here.
  BootTypeCode ClassifyDevice(const LegacyOptionData& device, InternalDisks internalDisks);

  // For an option that is being placed: only hard disks are told apart.
  BootTypeCode ClassifyNewDevice(const LegacyOptionData& device, InternalDisks internalDisks);

  // For a stored option. The description tells which of the connected USB disks it is.
  Result<BootTypeCode> ClassifyBbsEntry(const LegacyOptionData& device, StringView description,
                                        InternalDisks internalDisks);

 private:
  // An old CSM swaps the class and the subclass of an entry.
  enum class CsmAge : uint8_t { Undetermined, Old, New };

  static CsmAge FindCsmAge();
  bool IsUsb(const BBS_TABLE& entry);

  std::optional<CsmAge> csmAge_;  // Looked up at the first need.
};

}  // namespace qyx::boot_order
