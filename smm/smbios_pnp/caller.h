// The memory of whoever raised the SMI. Nothing else in the driver touches an address of theirs.
#pragma once

#include <array>

#include "include/smbios_pnp.h"
#include "include/tool_smi.h"
#include "platform/runtime/bytes.h"
#include "platform/runtime/smm.h"

namespace qyx::smbios_pnp {

// Where a caller may keep its buffers, frames and page tables.
struct BufferPolicy {
  bool Allows(AddressRange range) const;

  const SmramMap& smram;
  const ToolSmiProtocol* tool;  // Without it, nowhere.
  bool legacyBoot;              // Anywhere outside SMRAM, instead of in the tool command buffer.
};

// Memory that was translated and checked once, so that nothing the caller changes can move it.
class CallerBuffer {
 public:
  // From its start. Neither may be longer than the buffer.
  void ReadInto(MutableByteSpan destination) const;
  void WriteBytes(ByteSpan source) const;

  template <PlainData T>
  T Read() const {
    T value;
    ReadInto(MutableBytesOf(value));
    return value;
  }

  template <PlainData T>
  void Write(T value) const {
    WriteBytes(BytesOf(value));
  }

 private:
  friend class Caller;

  EFI_STATUS Append(AddressRange piece);

  // Enough for a whole segment on pages that are all apart.
  std::array<AddressRange, 17> pieces_;
  size_t pieceCount_ = 0;
};

// Whatever is not mapped or not allowed is EFI_ACCESS_DENIED.
class Caller {
 public:
  static Result<Caller> From(const SaveState& cpu, const BufferPolicy& policy);

  bool IsFlat() const { return ebx_ == FlatCallerSignature; }

  // What ESI points to: the parameter block of a flat caller, or else the frame.
  uint64_t ArgumentAddress() const { return LinearAddress(ss_, esi_); }
  uint64_t LinearAddress(uint16_t segment, uint32_t offset) const;

  Result<CallerBuffer> BufferAt(uint64_t linearAddress, uint64_t size) const;
  Result<CallerBuffer> Follow(FarPointer pointer, uint64_t size) const;

 private:
  explicit Caller(const BufferPolicy& policy) : policy_(policy) {}

  bool IsPaged() const;
  // The physical memory from a linear address to the end of its page.
  Result<AddressRange> TranslateCallerAddress(uint32_t linear) const;
  template <typename Entry>
  Result<AddressRange> Walk(uint64_t directory, uint32_t linear) const;
  template <typename Entry>
  Result<uint64_t> ReadPresentEntry(uint64_t table, uint64_t index) const;

  BufferPolicy policy_;
  uint32_t ebx_ = 0;
  uint32_t ecx_ = 0;
  uint32_t esi_ = 0;
  uint32_t edi_ = 0;
  uint16_t ss_ = 0;
};

}  // namespace qyx::smbios_pnp
