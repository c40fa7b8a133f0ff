#include "smm/smbios_pnp/caller.h"

#include <algorithm>

#include "platform/hardware/io.h"

namespace qyx::smbios_pnp {
namespace {

constexpr uint64_t LinearSpaceSize = uint64_t{1} << 32;
constexpr uint32_t ParagraphSize = 16;
constexpr uint16_t FlatSegment = 0x10;

constexpr uint32_t PagingOn = Bit(0);  // Of EBX.
constexpr uint32_t PaeOn = Bit(5);     // Of ECX.

constexpr uint64_t PageSize = 4 * KiB;
constexpr uint64_t PointerTableSize = 32;
constexpr BitField PointerTableIndex{30, 2};

// Of a paging entry.
constexpr uint64_t Present = Bit(0);
constexpr uint64_t LargePage = Bit(7);
constexpr uint64_t FrameMask = BitField{12, 40}.Mask();

AddressRange RestOfPage(uint64_t entry, uint64_t pageSize, uint32_t linear) {
  const uint64_t offset = linear % pageSize;
  return {AlignDown(entry & FrameMask, pageSize) + offset, pageSize - offset};
}

}  // namespace

bool BufferPolicy::Allows(AddressRange range) const {
  return tool != nullptr && smram.IsOutside(range) &&
         (legacyBoot || tool->IsInCommandBuffer(range.base, range.size));
}

EFI_STATUS CallerBuffer::Append(AddressRange piece) {
  if (pieceCount_ != 0 && pieces_[pieceCount_ - 1].End() == piece.base) {
    pieces_[pieceCount_ - 1].size += piece.size;
    return EFI_SUCCESS;
  }
  if (pieceCount_ == pieces_.size())
    return EFI_ACCESS_DENIED;
  pieces_[pieceCount_++] = piece;
  return EFI_SUCCESS;
}

void CallerBuffer::ReadInto(MutableByteSpan destination) const {
  for (const AddressRange& piece : std::span{pieces_}.first(pieceCount_)) {
    const size_t size = std::min<size_t>(piece.size, destination.size());
    ReadMmioBytes(piece.base, destination.first(size));
    destination = destination.subspan(size);
  }
  VERIFY(destination.empty());
}

// Not through a pointer: a real-mode caller's memory begins at address 0.
void CallerBuffer::WriteBytes(ByteSpan source) const {
  for (const AddressRange& piece : std::span{pieces_}.first(pieceCount_)) {
    const size_t size = std::min<size_t>(piece.size, source.size());
    for (size_t offset = 0; offset < size; ++offset)
      Mmio8{piece.base + offset}.Write(source[offset]);
    source = source.subspan(size);
  }
  VERIFY(source.empty());
}

Result<Caller> Caller::From(const SaveState& cpu, const BufferPolicy& policy) {
  Caller caller{policy};
  caller.ebx_ = TRY(cpu.Read(EFI_SMM_SAVE_STATE_REGISTER_RBX));
  caller.esi_ = TRY(cpu.Read(EFI_SMM_SAVE_STATE_REGISTER_RSI));
  if (!caller.IsFlat()) {
    caller.ecx_ = TRY(cpu.Read(EFI_SMM_SAVE_STATE_REGISTER_RCX));
    caller.edi_ = TRY(cpu.Read(EFI_SMM_SAVE_STATE_REGISTER_RDI));
    caller.ss_ = TRY(cpu.Read<uint16_t>(EFI_SMM_SAVE_STATE_REGISTER_SS));
  }
  return caller;
}

bool Caller::IsPaged() const { return !IsFlat() && (ebx_ & PagingOn) != 0; }

uint64_t Caller::LinearAddress(uint16_t segment, uint32_t offset) const {
  if (IsFlat())
    return offset;
  if (!IsPaged())
    return uint64_t{segment} * ParagraphSize + offset;
  return segment == FlatSegment ? offset : uint64_t{edi_} + offset;
}

Result<CallerBuffer> Caller::Follow(FarPointer pointer, uint64_t size) const {
  return BufferAt(IsFlat() ? pointer : LinearAddress(pointer >> 16, pointer & UINT16_MAX), size);
}

Result<CallerBuffer> Caller::BufferAt(uint64_t linearAddress, uint64_t size) const {
  if (!FitsIn(linearAddress, size, LinearSpaceSize))
    return EFI_ACCESS_DENIED;
  CallerBuffer buffer;
  for (uint64_t done = 0; done < size;) {
    AddressRange piece = TRY(TranslateCallerAddress(static_cast<uint32_t>(linearAddress + done)));
    piece.size = std::min(piece.size, size - done);
    if (!policy_.Allows(piece))
      return EFI_ACCESS_DENIED;
    TRY(buffer.Append(piece));
    done += piece.size;
  }
  return buffer;
}

template <typename Entry>
Result<uint64_t> Caller::ReadPresentEntry(uint64_t table, uint64_t index) const {
  const uint64_t address = table + index * sizeof(Entry);
  if (!policy_.Allows({address, sizeof(Entry)}))
    return EFI_ACCESS_DENIED;
  const auto entry = ReadMmioRecord<Entry>(address);
  if ((entry & Present) == 0)
    return EFI_ACCESS_DENIED;
  return entry;
}

// The two kinds of paging differ here only in the size of an entry.
template <typename Entry>
Result<AddressRange> Caller::Walk(uint64_t directory, uint32_t linear) const {
  constexpr uint64_t EntryCount = PageSize / sizeof(Entry);
  constexpr uint64_t LargePageSize = EntryCount * PageSize;
  const uint64_t table =
      TRY(ReadPresentEntry<Entry>(directory & FrameMask, linear / LargePageSize % EntryCount));
  if ((table & LargePage) != 0)
    return RestOfPage(table, LargePageSize, linear);
  const uint64_t page =
      TRY(ReadPresentEntry<Entry>(table & FrameMask, linear / PageSize % EntryCount));
  return RestOfPage(page, PageSize, linear);
}

// The walk follows what the caller says in EBX and ECX, not the processor's state. A large-page
// entry maps 2 or 4 MB whether or not the caller has large pages on, the bits that would carry a
// 4 MB page above 4 GB (PSE-36) are not read, and a caller with 4-level paging is walked as if its
// CR3 held the 4-entry table of PAE. Such a caller may see other memory than its own, but every
// table and every page that the walk reaches is checked as a buffer is, so nothing outside the
// allowed memory is touched.
Result<AddressRange> Caller::TranslateCallerAddress(uint32_t linear) const {
  if (!IsPaged())
    return AddressRange{linear, LinearSpaceSize - linear};
  if ((ecx_ & PaeOn) == 0)
    return Walk<uint32_t>(ebx_, linear);
  const uint64_t directory = TRY(
      ReadPresentEntry<uint64_t>(AlignDown(ebx_, PointerTableSize), PointerTableIndex.Get(linear)));
  return Walk<uint64_t>(directory, linear);
}

}  // namespace qyx::smbios_pnp
