#include "flashsmi/tool_interface/tool_buffer.h"

namespace qyx::tool_interface {
namespace {

size_t PagesFor(uint64_t size) { return DivideRoundingUp(size, 4 * KiB); }

}  // namespace

ToolBuffer::~ToolBuffer() {
  if (Exists())
    (void)BootServices().FreePages(range_.base, PagesFor(range_.size));
}

EFI_STATUS ToolBuffer::Allocate(const BufferSettings& settings) {
  if (!settings.enabled)
    return EFI_SUCCESS;
  // Pages, because only they can be asked for below 4 GB, where a tool's registers reach.
  EFI_PHYSICAL_ADDRESS address = UINT32_MAX;
  TRY(BootServices().AllocatePages(AllocateMaxAddress, EfiReservedMemoryType,
                                   PagesFor(settings.size), &address));
  range_ = {address, settings.size};
  memset(PointerTo(address), 0, settings.size);
  return EFI_SUCCESS;
}

bool ToolBuffer::Contains(AddressRange range) const {
  return Exists() ? range.size != 0 && range_.Contains(range) : smram_.IsOutside(range);
}

EFI_STATUS ToolBuffer::Require(AddressRange range) const {
  return range.base != 0 && Contains(range) ? EFI_SUCCESS : Refusal(ToolStatus::OutsideBuffer);
}

Result<MutableByteSpan> ToolBuffer::Map(AddressRange range) const {
  TRY(Require(range));
  return MutableBytesAt(PointerTo(range.base), range.size);
}

EFI_STATUS ToolBuffer::ReadBytes(uint64_t address, MutableByteSpan bytes) const {
  const ByteSpan source = TRY(Map({address, bytes.size()}));
  memcpy(bytes.data(), source.data(), bytes.size());
  return EFI_SUCCESS;
}

EFI_STATUS ToolBuffer::WriteBytes(uint64_t address, ByteSpan bytes) const {
  return WriteBytesAt(TRY(Map({address, bytes.size()})), 0, bytes);
}

}  // namespace qyx::tool_interface
