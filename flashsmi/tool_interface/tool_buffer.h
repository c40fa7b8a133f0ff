// The reserved memory that tools share with SMM, and the only way from a tool's address to bytes.
#pragma once

#include "flashsmi/tool_interface/settings.h"
#include "flashsmi/tool_interface/tool_status.h"
#include "platform/runtime/smm.h"

namespace qyx::tool_interface {

// What does not lie in the buffer is refused with `ToolStatus::OutsideBuffer`. A device can change
// the buffer even during an SMI, so whatever is checked or read twice is copied out first.
class ToolBuffer : Pinned {
 public:
  explicit ToolBuffer(const SmramMap& smram) : smram_(smram) {}
  ~ToolBuffer();

  EFI_STATUS Allocate(const BufferSettings& settings);

  bool Exists() const { return range_.size != 0; }
  AddressRange Range() const { return range_; }

  // False for an empty range. Without a buffer, true for any range outside SMRAM.
  bool Contains(AddressRange range) const;
  EFI_STATUS Require(AddressRange range) const;

  // The bytes themselves, for output and for data that are only passed on.
  Result<MutableByteSpan> Map(AddressRange range) const;
  EFI_STATUS ReadBytes(uint64_t address, MutableByteSpan bytes) const;
  EFI_STATUS WriteBytes(uint64_t address, ByteSpan bytes) const;

  // Inline, because a copy for each record type costs more than the few instructions at each call.
  template <PlainData T>
  [[gnu::always_inline]] Result<T> Read(uint64_t address) const {
    T value;
    TRY(ReadBytes(address, MutableBytesOf(value)));
    return value;
  }

  template <PlainData T>
  [[gnu::always_inline]] EFI_STATUS Write(uint64_t address, const T& value) const {
    return WriteBytes(address, BytesOf(value));
  }

 private:
  const SmramMap& smram_;
  AddressRange range_;
};

}  // namespace qyx::tool_interface
