#include "smm/smbios_pnp/functions.h"

#include <algorithm>

namespace qyx::smbios_pnp {
namespace {

// A refused pointer travels as EFI_ACCESS_DENIED, and the lack of a table as any other failure.
using Answer = Result<PnpResult>;

template <typename Block>
Result<Block> CopyBlock(const Call& call) {
  return TRY(call.caller.BufferAt(call.block, sizeof(Block))).template Read<Block>();
}

Answer NotSupported(const Call&) { return PnpResult::FunctionNotSupported; }

Answer GetInformation(const Call& call) {
  const auto block = TRY(CopyBlock<GetInformationBlock>(call));
  const auto revision = TRY(call.caller.Follow(block.revision, sizeof(uint8_t)));
  const auto count = TRY(call.caller.Follow(block.structureCount, sizeof(uint16_t)));
  const auto largest = TRY(call.caller.Follow(block.largestStructureSize, sizeof(uint16_t)));
  const auto address = TRY(call.caller.Follow(block.tableAddress, sizeof(uint32_t)));
  const auto length = TRY(call.caller.Follow(block.tableLength, sizeof(uint16_t)));

  const TableInformation information = TRY(call.table.Describe());
  revision.Write(information.revision);
  count.Write(information.structureCount);
  largest.Write(information.largestStructureSize);
  address.Write(static_cast<uint32_t>(information.table.base));
  length.Write(static_cast<uint16_t>(information.table.size));
  return PnpResult::Success;
}

// Handle 0 may also be that of a structure in the middle of the table.
Result<bool> AsksForFirstStructure(const Call& call, FarPointer buffer) {
  const ByteSpan anchor = ContentOf(call.table.Anchor());
  std::array<uint8_t, 8> storage;
  const MutableByteSpan start = std::span{storage}.first(anchor.size());
  TRY(call.caller.Follow(buffer, start.size())).ReadInto(start);
  return Equal(start, anchor);
}

Answer GetStructure(const Call& call) {
  const auto block = TRY(CopyBlock<GetStructureBlock>(call));
  const auto handle = TRY(call.caller.Follow(block.handle, sizeof(uint16_t)));
  const auto wanted = handle.Read<uint16_t>();
  const bool wantsFirst = wanted == 0 && TRY(AsksForFirstStructure(call, block.buffer));

  const Bytes table = TRY(call.table.Copy());
  StructureWalk walk{table};
  while (const std::optional<Structure> structure = walk.Next()) {
    if (!wantsFirst && structure->handle != wanted)
      continue;
    TRY(call.caller.Follow(block.buffer, structure->bytes.size())).WriteBytes(structure->bytes);
    const std::optional<Structure> next = walk.Next();
    handle.Write(next ? next->handle : NoMoreHandles);
    return PnpResult::Success;
  }
  handle.Write(NoMoreHandles);
  return PnpResult::InvalidHandle;
}

PnpResult ResultOfFlashing(EFI_STATUS status) {
  return Succeeded(status) ? PnpResult::Success : PnpResult::ReadOnly;
}

Answer Control(const Call& call) {
  constexpr uint8_t Perform = Bit(0);
  constexpr uint16_t ClearGpnv = 0;
  constexpr uint16_t OemSubfunction = Bit(15);
  const auto block = TRY(CopyBlock<ControlBlock>(call));
  TRY(call.caller.Follow(block.data, 1));

  if ((block.control & Perform) == 0) {
    const bool valid = block.subfunction == ClearGpnv || (block.subfunction & OemSubfunction) != 0;
    return valid ? PnpResult::Success : PnpResult::InvalidSubfunction;
  }
  if (block.subfunction != ClearGpnv)
    return PnpResult::InvalidSubfunction;
  if (!call.gpnv.IsAvailable())
    return PnpResult::FunctionNotSupported;
  return ResultOfFlashing(call.gpnv.ClearAll());
}

Answer GetGpnvInformation(const Call& call) {
  const auto block = TRY(CopyBlock<GetGpnvInformationBlock>(call));
  const auto handle = TRY(call.caller.Follow(block.handle, sizeof(uint16_t)));
  const auto minimumSize = TRY(call.caller.Follow(block.minimumSize, sizeof(uint16_t)));
  const auto size = TRY(call.caller.Follow(block.size, sizeof(uint16_t)));
  const auto address = TRY(call.caller.Follow(block.storageAddress, sizeof(uint32_t)));

  const GpnvAreaRecord* area = call.gpnv.Find(handle.Read<uint16_t>());
  if (area == nullptr)
    return PnpResult::InvalidHandle;
  minimumSize.Write(static_cast<uint16_t>(area->minimumSize));
  size.Write(static_cast<uint16_t>(area->size));
  address.Write(static_cast<uint32_t>(area->address));
  handle.Write(call.gpnv.HandleAfter(*area));
  return PnpResult::Success;
}

Answer ReadGpnv(const Call& call) {
  const auto block = TRY(CopyBlock<ReadGpnvBlock>(call));
  const GpnvAreaRecord* area = call.gpnv.Find(block.handle);
  if (area == nullptr)
    return PnpResult::InvalidHandle;
  const auto buffer = TRY(call.caller.Follow(block.buffer, area->size));
  const Bytes data = TRY(call.gpnv.Read(*area));
  buffer.WriteBytes(data);
  return PnpResult::Success;
}

Answer WriteGpnv(const Call& call) {
  const auto block = TRY(CopyBlock<WriteGpnvBlock>(call));
  const GpnvAreaRecord* area = call.gpnv.Find(block.handle);
  if (area == nullptr)
    return PnpResult::InvalidHandle;
  const auto buffer = TRY(call.caller.Follow(block.buffer, area->size));
  Bytes data = TRY(Bytes::WithSize(area->size));
  buffer.ReadInto(data);
  return ResultOfFlashing(call.gpnv.Write(*area, data));
}

struct TableEntry {
  PnpFunction function;
  Answer (*run)(const Call& call);
};

constexpr TableEntry PnpSmbiosFunctionTable[] = {
    {PnpFunction::GetInformation, GetInformation},
    {PnpFunction::GetStructure, GetStructure},
    {PnpFunction::SetStructure, NotSupported},
    {PnpFunction::GetChangeInformation, NotSupported},
    {PnpFunction::Control, Control},
    {PnpFunction::GetGpnvInformation, GetGpnvInformation},
    {PnpFunction::ReadGpnv, ReadGpnv},
    {PnpFunction::WriteGpnv, WriteGpnv},
};

Answer Dispatch(const Call& call) {
  const PnpFunction function = TRY(CopyBlock<PnpBlockHeader>(call)).function;
  const auto* entry = std::ranges::find(PnpSmbiosFunctionTable, function, &TableEntry::function);
  return entry != std::end(PnpSmbiosFunctionTable) ? entry->run(call) : NotSupported(call);
}

}  // namespace

PnpResult RunFunction(const Call& call) {
  const Answer answer = Dispatch(call);
  if (answer.Status() == EFI_ACCESS_DENIED)
    return PnpResult::BadParameter;
  return answer.ValueOr(PnpResult::FunctionNotSupported);
}

}  // namespace qyx::smbios_pnp
