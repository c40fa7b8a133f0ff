// The SMBIOS structures. They and their entry points lie in memory that the operating system can
// write, so they are found, checked and copied anew for every call.
#pragma once

#include <optional>

#include "include/smbios_pnp.h"
#include "platform/runtime/bytes.h"
#include "platform/runtime/smm.h"
#include "smm/smbios_pnp/settings.h"

namespace qyx::smbios_pnp {

struct TableInformation {
  uint8_t revision;
  uint16_t structureCount;
  uint16_t largestStructureSize;
  AddressRange table;
};

struct Structure {
  uint16_t handle;
  ByteSpan bytes;  // With the strings.
};

// Ends at the end-of-table structure, or at the first one that is not whole.
class StructureWalk {
 public:
  explicit StructureWalk(ByteSpan table) : rest_(table) {}

  std::optional<Structure> Next();

 private:
  ByteSpan rest_;
};

// EFI_NOT_FOUND without a table that lies outside SMRAM.
class StructureTable {
 public:
  StructureTable(const Settings& settings, const SmramMap& smram)
      : settings_(settings), smram_(smram) {}

  // Only the first message that is valid counts, and that comes before any operating system.
  void Receive(const SmbiosEntryPointMessage::Data& message);

  Result<TableInformation> Describe();
  Result<Bytes> Copy();

  // What the entry point in use begins with.
  AsciiView Anchor() const;

 private:
  template <typename EntryPoint>
  Result<EntryPoint> ReadEntryPoint(uint64_t address) const;
  std::optional<uint64_t> ScanLegacyRegion() const;
  // For a 3.x entry point, without the count and the largest size.
  Result<TableInformation> FindSmbiosEntryPoints();
  Result<TableInformation> FindEntryPoint2();
  Result<TableInformation> FindEntryPoint3() const;

  const Settings& settings_;
  const SmramMap& smram_;
  std::optional<SmbiosEntryPointMessage::Data> received_;
  uint64_t entryPoint2_ = 0;  // Where it was last seen.
};

}  // namespace qyx::smbios_pnp
