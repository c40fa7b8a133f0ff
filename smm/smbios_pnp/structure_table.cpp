#include "smm/smbios_pnp/structure_table.h"

#include <algorithm>

#include "platform/hardware/io.h"
#include "platform/uefi/smbios.h"

namespace qyx::smbios_pnp {
namespace {

using EntryPoint2 = SMBIOS_TABLE_ENTRY_POINT;
using EntryPoint3 = SMBIOS_TABLE_3_0_ENTRY_POINT;

constexpr AddressRange LegacyRegion{0xF0000, 64 * KiB};
constexpr uint64_t ScanStep = 4;

// A 3.x entry point gives only an upper limit, which may be any number.
constexpr uint64_t LargestTable = 256 * KiB;

Result<Bytes> CopyOf(AddressRange table) {
  Bytes copy = TRY(Bytes::WithSize(std::min(table.size, LargestTable)));
  ReadMmioBytes(table.base, copy);
  return copy;
}

}  // namespace

std::optional<Structure> StructureWalk::Next() {
  constexpr uint8_t EndOfStrings[] = {0, 0};
  const ByteSpan bytes = std::exchange(rest_, {});
  const auto header = ReadAt<EFI_SMBIOS_TABLE_HEADER>(bytes);
  if (!header || header->Length < sizeof *header || header->Length > bytes.size())
    return std::nullopt;
  const auto end = std::ranges::search(bytes.subspan(header->Length), EndOfStrings);
  if (end.empty())
    return std::nullopt;
  const size_t size = end.end() - bytes.begin();
  if (header->Type != EFI_SMBIOS_TYPE_END_OF_TABLE)
    rest_ = bytes.subspan(size);
  return Structure{header->Handle, bytes.first(size)};
}

void StructureTable::Receive(const SmbiosEntryPointMessage::Data& message) {
  if (received_ || message.command != SmbiosEntryPointMessage::SetEntryPoints ||
      !smram_.IsOutside({message.entryPoint2, sizeof(EntryPoint2)}) ||
      !smram_.IsOutside({message.entryPoint3, sizeof(EntryPoint3)}))
    return;
  received_ = message;
  entryPoint2_ = message.entryPoint2;
}

AsciiView StructureTable::Anchor() const { return settings_.UsesEntryPoint2() ? "_SM_" : "_SM3_"; }

template <typename EntryPoint>
Result<EntryPoint> StructureTable::ReadEntryPoint(uint64_t address) const {
  if (address == 0 || !smram_.IsOutside({address, sizeof(EntryPoint)}))
    return EFI_NOT_FOUND;
  const auto entryPoint = ReadMmioRecord<EntryPoint>(address);
  if (!Equal(BytesOf(entryPoint.AnchorString), ContentOf(Anchor())))
    return EFI_NOT_FOUND;
  return entryPoint;
}

std::optional<uint64_t> StructureTable::ScanLegacyRegion() const {
  if (!smram_.IsOutside(LegacyRegion))
    return std::nullopt;
  const ByteSpan anchor = ContentOf(Anchor());
  for (uint64_t address = LegacyRegion.base; LegacyRegion.Contains({address, sizeof(uint64_t)});
       address += ScanStep) {
    if (const auto start = ReadMmioRecord<uint64_t>(address);
        Equal(BytesOf(start).first(anchor.size()), anchor))
      return address;
  }
  return std::nullopt;
}

Result<TableInformation> StructureTable::FindEntryPoint2() {
  if (!ReadEntryPoint<EntryPoint2>(entryPoint2_))
    entryPoint2_ = ScanLegacyRegion().value_or(received_ ? received_->entryPoint2 : 0);
  const auto entryPoint = TRY(ReadEntryPoint<EntryPoint2>(entryPoint2_));
  return TableInformation{.revision = entryPoint.SmbiosBcdRevision,
                          .structureCount = entryPoint.NumberOfSmbiosStructures,
                          .largestStructureSize = entryPoint.MaxStructureSize,
                          .table = {entryPoint.TableAddress, entryPoint.TableLength}};
}

Result<TableInformation> StructureTable::FindEntryPoint3() const {
  const uint64_t address = ScanLegacyRegion().value_or(received_ ? received_->entryPoint3 : 0);
  const auto entryPoint = TRY(ReadEntryPoint<EntryPoint3>(address));
  return TableInformation{
      .revision = static_cast<uint8_t>(settings_.MajorVersion() * 16 + settings_.MinorVersion()),
      .table = {entryPoint.TableAddress, entryPoint.TableMaximumSize}};
}

Result<TableInformation> StructureTable::FindSmbiosEntryPoints() {
  const TableInformation found =
      TRY(settings_.UsesEntryPoint2() ? FindEntryPoint2() : FindEntryPoint3());
  if (found.table.base == 0 || !smram_.IsOutside(found.table))
    return EFI_NOT_FOUND;
  return found;
}

Result<TableInformation> StructureTable::Describe() {
  TableInformation found = TRY(FindSmbiosEntryPoints());
  if (settings_.UsesEntryPoint2())
    return found;
  const Bytes table = TRY(CopyOf(found.table));
  StructureWalk walk{table};
  while (const std::optional<Structure> structure = walk.Next()) {
    const auto size = static_cast<uint16_t>(std::min<size_t>(structure->bytes.size(), UINT16_MAX));
    found.largestStructureSize = std::max(found.largestStructureSize, size);
    ++found.structureCount;
  }
  return found;
}

Result<Bytes> StructureTable::Copy() { return CopyOf(TRY(FindSmbiosEntryPoints()).table); }

}  // namespace qyx::smbios_pnp
