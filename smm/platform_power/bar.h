// The operating system can move a device's registers anywhere, even onto SMRAM.
#pragma once

#include "platform/hardware/io.h"
#include "platform/runtime/smm.h"

namespace qyx::platform_power {

// A base address that was read from a device. Each register is checked before it can be touched.
class Bar {
 public:
  // `value` is the whole register, of which `flags` are no part of the address.
  Bar(const SmramMap& smram, uint64_t value, uint64_t flags)
      : smram_(smram), base_(static_cast<uint32_t>(value) == UINT32_MAX ? 0 : value & ~flags) {}

  // EFI_NOT_READY while it is unassigned, EFI_ACCESS_DENIED for a register in SMRAM.
  template <std::unsigned_integral T = uint32_t>
  Result<Mmio<T>> At(uint64_t offset) const {
    if (base_ == 0)
      return EFI_NOT_READY;
    if (AddressRange{base_, offset}.Wraps() || !smram_.IsOutside({base_ + offset, sizeof(T)}))
      return EFI_ACCESS_DENIED;
    return Mmio<T>{base_ + offset};
  }

 private:
  const SmramMap& smram_;
  uint64_t base_;
};

}  // namespace qyx::platform_power
