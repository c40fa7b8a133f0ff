#include "boot/boot_order_policy/classifier.h"

#include "platform/runtime/load_option.h"

namespace qyx::boot_order {

constexpr StringView RecoveryDescription = u"Orlend Recovery System";

Result<Option> Classifier::ClassifyBootOption(uint16_t number) {
  const auto option = ReadOption(number);
  if (option.Status() == EFI_OUT_OF_RESOURCES)
    return EFI_OUT_OF_RESOURCES;
  return option.ValueOr({.number = number});
}

Result<Vector<Option>> Classifier::ClassifyBootOptions(std::span<const uint16_t> numbers) {
  Vector<Option> options;
  TRY(options.Reserve(numbers.size()));
  for (const uint16_t number : numbers)
    TRY(options.Append(TRY(ClassifyBootOption(number))));
  return options;
}

OrderTables Classifier::CurrentOrderTables() const {
  OrderTables tables = BuiltInOrderTables();
  return settings_.OemOrderTables(tables) == EFI_MEDIA_CHANGED ? tables : BuiltInOrderTables();
}

InternalDisks Classifier::CurrentInternalDisks() const {
  InternalDisks disks;
  if (settings_.OemInternalDisks(disks) != EFI_MEDIA_CHANGED)
    return {};
  disks = disks.first(std::min(disks.size(), MaxInternalDisks));
  return {disks.begin(), std::ranges::find(disks, BootTypeCode::None, &InternalDisk::key)};
}

Result<Option> Classifier::ReadOption(uint16_t number) {
  const Bytes variable = TRY(ReadBootVariable(number));
  const LoadOption stored = TRY(LoadOption::Parse(variable));
  Option option{.number = number,
                .readable = true,
                .isRecovery = stored.description == RecoveryDescription,
                .code = BootTypeCode::Recovery,
                .ipVersion = NetworkIpVersion(stored.path)};
  if (option.isRecovery)
    return option;

  const InternalDisks internalDisks = CurrentInternalDisks();
  option.code = TRY(ClassifyDevicePath(stored.path, internalDisks));
  if (option.code == BootTypeCode::BbsPath) {
    const auto device = TRY(ReadAt<LegacyOptionData>(stored.optionalData));
    option.code = TRY(legacy_.ClassifyBbsEntry(device, stored.description, internalDisks));
  }
  return option;
}

}  // namespace qyx::boot_order
