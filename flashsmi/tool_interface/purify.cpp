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
// Here and below a list or a name is filled in place, which costs less than a result that moves
// it once more at each step.
EFI_STATUS ConvertTable(VariablePreserveTable table, PurifyList& list) {
  const auto wildcard =
      std::ranges::find_if(table, [](const PreserveRow& row) { return IsWildcard(row.variable); });
  const PreserveFlag usual = wildcard != table.end() ? wildcard->flag : PreserveFlag::Keep;

  list.mode = PurifyMode{std::to_underlying(usual)};
  for (auto row = table.begin(); row != wildcard; ++row) {
    const bool isCovered = std::any_of(table.begin(), row, [&](const PreserveRow& earlier) {
      return Covers(earlier.variable, row->variable);
    });
    if (row->flag != usual && !isCovered)
      TRY(list.rows.Append(TRY(VariableName::From(row->variable))));
  }
  return EFI_SUCCESS;
}

EFI_STATUS LoadPackedList(const PurifySettings& settings, PurifyList& list) {
  // Behind the first GUID lies a flag, or else the first character of a name.
  const bool hasFlags = ReadAt<uint8_t>(settings.packedList, sizeof(EFI_GUID)).ValueOr(0) <=
                        std::to_underlying(PreserveFlag::Delete);
  PurifyList packed{.mode = settings.mode};
  Vector<PreserveRow> table;
  ByteReader reader{settings.packedList};
  for (EFI_GUID vendor; (vendor = reader.Read<EFI_GUID>().ValueOr({})) != EFI_GUID{};) {
    const PreserveFlag flag = hasFlags ? TRY(reader.Read<PreserveFlag>()) : PreserveFlag::Keep;
    TRY(packed.rows.Append({vendor, TRY(reader.ReadString())}));
    TRY(table.Append({packed.rows.back().Id(), flag}));
  }
  if (hasFlags)
    return ConvertTable(table, list);
  list = std::move(packed);
  return EFI_SUCCESS;
}

// Leaves the list empty when the OEM has purified itself.
EFI_STATUS ChooseList(const PurifySettings& settings, OemServices& oem, PurifyList& list) {
  VariablePreserveTable table;
  const EFI_STATUS answer = oem.GetPreserveTable(table);
  if (answer == EFI_MEDIA_CHANGED)
    return ConvertTable(table, list);
  if (answer != EFI_UNSUPPORTED) {
    TRY(answer);
    return EFI_SUCCESS;
  }
  return oem.Purify() != EFI_SUCCESS ? LoadPackedList(settings, list) : EFI_SUCCESS;
}

// EFI_NOT_FOUND after the last.
EFI_STATUS NextVariable(const VariableName& current, VariableName& next) {
  next.vendor = current.vendor;
  next.name.Clear();
  TRY(next.name.Append(current.name.View()));
  TRY(next.name.Resize(std::max(next.name.size(), FirstNameLength - 1)));
  size_t size = next.name.SizeInBytes();
  EFI_STATUS status = VarLibGetNextVariableName(size, next.name.data(), next.vendor);
  if (status == EFI_BUFFER_TOO_SMALL) {
    TRY(next.name.Resize(size / sizeof(char16_t)));
    status = VarLibGetNextVariableName(size, next.name.data(), next.vendor);
  }
  TRY(status);
  next.name.Truncate(ViewOf(next.name.CString()).size());
  return EFI_SUCCESS;
}

EFI_STATUS DeleteVariables(const PurifyList& list) {
  VariableName current;
  VariableName next;
  EFI_STATUS status = NextVariable({}, current);
  while (Succeeded(status)) {
    // The service cannot go on from a name that is gone.
    status = NextVariable(current, next);
    // Locked and authenticated variables refuse, as they should.
    if (list.Deletes(current.Id()))
      (void)DeleteVariable(current.Id());
    std::swap(current, next);
  }
  return status == EFI_NOT_FOUND ? EFI_SUCCESS : status;
}

EFI_STATUS Purify(const PurifySettings& settings, OemServices& oem) {
  TRY(VariableServices());
  PurifyList list;
  TRY(ChooseList(settings, oem, list));
  return list.DeletesNothing() ? EFI_SUCCESS : DeleteVariables(list);
}

}  // namespace

EFI_STATUS PurifyVariables(const PurifySettings& settings, OemServices& oem) {
  return NameLackOfMemory(Purify(settings, oem));
}

}  // namespace qyx::tool_interface
