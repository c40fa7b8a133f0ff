#include "boot/boot_order_policy/order_tables.h"

namespace qyx::boot_order {
namespace {

using enum BootTypeCode;

constexpr std::array UefiOrder = {UefiUsbClass,         UefiInternalDisk, UefiSecondDisk,
                                  UefiHardDisk,         UefiFloppy,       UefiOptical,
                                  UefiRemovableUsbDisk, UefiNetwork,      UefiUsbFloppy,
                                  UefiUsbOptical,       UefiUsbHardDisk};

constexpr std::array LegacyOrder = {
    LegacyInternalDisk,     LegacySecondDisk, LegacyHardDisk,   LegacyUsbDevice,
    LegacyRemovableUsbDisk, LegacyNetwork,    LegacyFloppy,     LegacyOptical,
    LegacyBootEntryVector,  LegacyUsbFloppy,  LegacyUsbOptical, LegacyUsbHardDisk};

struct Label {
  BootTypeCode code;
  StringView text;
};

constexpr Label Labels[] = {
    {LegacyInternalDisk, u"Internal HDD: "}, {LegacySecondDisk, u"SATA HDD    : "},
    {LegacyHardDisk, u"SATA HDD    : "},     {LegacyOptical, u"SATA ODD    : "},
    {LegacyUsbHardDisk, u"USB HDD     : "},  {LegacyUsbOptical, u"USB ODD     : "},
    {LegacyUsbFloppy, u"USB FDD     : "},    {LegacyBootEntryVector, u"Network Boot: "},
};

// Of a code that an OEM table has twice, the last place counts.
size_t LastPlaceOf(OrderTable table, BootTypeCode code) {
  for (size_t place = table.size(); place-- > 0;) {
    if (table[place] == code)
      return place;
  }
  return table.size();
}

}  // namespace

OrderTables BuiltInOrderTables() { return {.uefi = UefiOrder, .legacy = LegacyOrder}; }

Position ComparePosition(OrderTable table, FirstGroup first, BootTypeCode code,
                         BootTypeCode other) {
  if (IsUefiCode(code) != IsUefiCode(other))
    return IsUefiCode(code) == (first == FirstGroup::Uefi) ? Position::Before : Position::After;
  const size_t place = LastPlaceOf(table, code);
  const size_t otherPlace = LastPlaceOf(table, other);
  if (place == otherPlace)
    return Position::Same;
  return place < otherPlace ? Position::Before : Position::After;
}

Result<StringView> LabelOf(BootTypeCode code) {
  const auto* label = std::ranges::find(Labels, code, &Label::code);
  if (label == std::end(Labels))
    return EFI_UNSUPPORTED;
  return label->text;
}

}  // namespace qyx::boot_order
