#include "flashsmi/tool_interface/purify.h"

#include "flashsmi/tool_interface/tool_status.h"
#include "library/variable/variable.h"

namespace qyx::tool_interface {
namespace {

// The operating system's own variables.
constexpr EFI_GUID NeverPurifiedVendor = "77fa9abd-0359-4d32-bd60-28f4e78f784b"_guid;
constexpr size_t FirstNameLength = 40;

struct VariableName {
  EFI_GUID vendor{};
  String name;

  static Result<VariableName> From(const VariableId& id) {
    return VariableName{id.vendor, TRY(String::From(id.name))};
  }
  VariableId Id() const { return {name.CString(), vendor}; }
};

}  // namespace
}  // namespace qyx::tool_interface

// A GUID and a string, both of which can move as bytes: so the list grows in code that all such
// items share.
template <>
inline constexpr bool qyx::IsRelocatable<qyx::tool_interface::VariableName> = true;

namespace qyx::tool_interface {
namespace {

bool IsWildcard(const VariableId& row) {
  return row.vendor == AnyVendor && ViewOf(row.name) == AnyName;
}

bool Covers(const VariableId& row, const VariableId& variable) {
  return (row.vendor == variable.vendor || row.vendor == AnyVendor) &&
         (ViewOf(row.name) == variable.name || ViewOf(row.name) == AnyName);
}

struct PurifyList {
  PurifyMode mode = PurifyMode::DeleteListed;
  Vector<VariableName> rows;

  bool DeletesNothing() const { return mode == PurifyMode::DeleteListed && rows.empty(); }

  bool Deletes(const VariableId& variable) const {
    // The chipset's completion, which follows, still looks for the device update's variable.
    if (variable.vendor == NeverPurifiedVendor || Covers(DevFwCapsuleUpdateVariable, variable))
      return false;
    const bool isListed = std::ranges::any_of(rows, [&](const VariableName& row) {
      return !IsWildcard(row.Id()) && Covers(row.Id(), variable);
    });
    return mode != (isListed ? PurifyMode::KeepListed : PurifyMode::DeleteListed);
  }
};

// The list names the exceptions to the wildcard row. Of rows that overlap, the first counts.
Result<PurifyList> ConvertTable(VariablePreserveTable table) {
  const auto wildcard =
      std::ranges::find_if(table, [](const PreserveRow& row) { return IsWildcard(row.variable); });
  const PreserveFlag usual = wildcard != table.end() ? wildcard->flag : PreserveFlag::Keep;

  PurifyList list{.mode = PurifyMode{std::to_underlying(usual)}};
  for (auto row = table.begin(); row != wildcard; ++row) {
    const bool isCovered = std::any_of(table.begin(), row, [&](const PreserveRow& earlier) {
      return Covers(earlier.variable, row->variable);
    });
    if (row->flag != usual && !isCovered)
      TRY(list.rows.Append(TRY(VariableName::From(row->variable))));
  }
  return list;
}

Result<PurifyList> LoadPackedList(const PurifySettings& settings) {
  // Behind the first GUID lies a flag, or else the first character of a name.
  const bool hasFlags = ReadAt<uint8_t>(settings.packedList, sizeof(EFI_GUID)).ValueOr(0) <=
                        std::to_underlying(PreserveFlag::Delete);
  PurifyList list{.mode = settings.mode};
  Vector<PreserveRow> table;
  ByteReader reader{settings.packedList};
  for (EFI_GUID vendor; (vendor = reader.Read<EFI_GUID>().ValueOr({})) != EFI_GUID{};) {
    const PreserveFlag flag = hasFlags ? TRY(reader.Read<PreserveFlag>()) : PreserveFlag::Keep;
    TRY(list.rows.Append({vendor, TRY(reader.ReadString())}));
    TRY(table.Append({list.rows.back().Id(), flag}));
  }
  if (hasFlags)
    return ConvertTable(table);
  return list;
}

// An empty list when the OEM has purified itself.
Result<PurifyList> ChooseList(const PurifySettings& settings, OemServices& oem) {
  VariablePreserveTable table;
  const EFI_STATUS answer = oem.GetPreserveTable(table);
  if (answer == EFI_MEDIA_CHANGED)
    return ConvertTable(table);
  if (answer != EFI_UNSUPPORTED)
    TRY(answer);
  else if (oem.Purify() != EFI_SUCCESS)
    return LoadPackedList(settings);
  return PurifyList{};
}

// EFI_NOT_FOUND after the last.
Result<VariableName> NextVariable(const VariableName& current) {
  VariableName next = TRY(VariableName::From(current.Id()));
  TRY(next.name.Resize(std::max(next.name.size(), FirstNameLength - 1)));
  size_t size = next.name.SizeInBytes();
  EFI_STATUS status = VarLibGetNextVariableName(size, next.name.data(), next.vendor);
  if (status == EFI_BUFFER_TOO_SMALL) {
    TRY(next.name.Resize(size / sizeof(char16_t)));
    status = VarLibGetNextVariableName(size, next.name.data(), next.vendor);
  }
  TRY(status);
  next.name.Truncate(ViewOf(next.name.CString()).size());
  return next;
}

EFI_STATUS DeleteVariables(const PurifyList& list) {
  Result<VariableName> current = NextVariable({});
  while (current) {
    // The service cannot go on from a name that is gone.
    Result<VariableName> next = NextVariable(*current);
    // Locked and authenticated variables refuse, as they should.
    if (list.Deletes(current->Id()))
      (void)DeleteVariable(current->Id());
    current = std::move(next);
  }
  return current.Status() == EFI_NOT_FOUND ? EFI_SUCCESS : current.Status();
}

EFI_STATUS Purify(const PurifySettings& settings, OemServices& oem) {
  TRY(VariableServices());
  const PurifyList list = TRY(ChooseList(settings, oem));
  return list.DeletesNothing() ? EFI_SUCCESS : DeleteVariables(list);
}

}  // namespace

EFI_STATUS PurifyVariables(const PurifySettings& settings, OemServices& oem) {
  return NameLackOfMemory(Purify(settings, oem));
}

}  // namespace qyx::tool_interface
