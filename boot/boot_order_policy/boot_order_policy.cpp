#include "boot/boot_order_policy/boot_order_policy.h"

#include "boot/boot_library/fast_boot.h"
#include "boot/boot_library/paths.h"
#include "boot/boot_order_policy/ordering.h"
#include "library/flash_device/flash_device.h"
#include "platform/runtime/protocol.h"
#include "platform/runtime/thunk.h"

namespace qyx::boot_order {
namespace {

bool IsWithinLimits(const uint16_t* bootOrder, size_t count) {
  return bootOrder != nullptr && count != 0 && count <= BootOrderPolicyProtocol::MaxOptions;
}

FirstGroup FirstGroupOf(BOOLEAN legacyFirst) {
  return legacyFirst ? FirstGroup::Legacy : FirstGroup::Uefi;
}

void StoreNumbers(std::span<const Option> options, uint16_t* bootOrder) {
  std::ranges::transform(options, bootOrder, &Option::number);
}

Result<IpVersion> PreferredIpVersion() {
  const auto setup = ReadVariable(SetupVariable);
  if (setup.Status() == EFI_OUT_OF_RESOURCES)
    return EFI_OUT_OF_RESOURCES;
  if (!setup)
    return EFI_NOT_FOUND;
  const Result<uint8_t> ipv4First = SetupFields.ipv4First.In(*setup);
  if (!ipv4First)
    return EFI_NOT_FOUND;
  return *ipv4First == 1 ? IpVersion::V4 : IpVersion::V6;
}

}  // namespace

BootOrderPolicy::BootOrderPolicy(const Settings& settings)
    : BootOrderPolicyProtocol{.PlaceNewLegacyOption =
                                  StateThunk<&BootOrderPolicy::PlaceNewLegacyOption>,
                              .FindInsertPosition =
                                  StateThunk<&BootOrderPolicy::FindInsertPosition>,
                              .SortBootOrderByType =
                                  StateThunk<&BootOrderPolicy::SortBootOrderByType>,
                              .RemoveOptionsOfType =
                                  StateThunk<&BootOrderPolicy::RemoveOptionsOfType>,
                              .MoveFirstDiskToFront =
                                  StateThunk<&BootOrderPolicy::MoveFirstDiskToFront>,
                              .OrderNetworkOptions =
                                  StateThunk<&BootOrderPolicy::OrderNetworkOptions>,
                              .PrefixLegacyDescription =
                                  StateThunk<&BootOrderPolicy::PrefixLegacyDescription>,
                              .RemoveRecoveryOption =
                                  StateThunk<&BootOrderPolicy::RemoveRecoveryOption>},
      librarySettings_(settings.library),
      classifier_(settings) {}

EFI_STATUS BootOrderPolicy::Start() {
  TRY(FlashDeviceLibConstructor());
  TRY(boot_library::BootLibConstructor(librarySettings_));
  // The notification may connect drivers, which UEFI allows up to this level.
  TRY(bootManagerInstalled_.CreateProtocolNotify(BootManagerProtocol::Guid, TPL_CALLBACK,
                                                 [this] { OnBootManagerInstalled(); }));
  EFI_HANDLE handle = ImageHandle();
  TRY(InstallProtocol<BootOrderPolicyProtocol>(handle, *this));
  bootManagerInstalled_.Signal();
  return EFI_SUCCESS;
}

void BootOrderPolicy::OnBootManagerInstalled() {
  if (!IsProtocolInstalled(BootManagerProtocol::Guid))
    return;
  boot_library::CheckFastBootTargetDisk();
  bootManagerInstalled_.Close();
}

EFI_STATUS BootOrderPolicy::PlaceNewLegacyOption(BOOLEAN legacyFirst, size_t /*reserved*/,
                                                 const BBS_TABLE* entry, uint16_t bbsIndex,
                                                 uint16_t* bootOrder, const size_t* bootOrderSize) {
  const size_t count = bootOrderSize != nullptr ? *bootOrderSize / sizeof *bootOrder : 0;
  if (!IsWithinLimits(bootOrder, count) || entry == nullptr)
    return EFI_ABORTED;
  if (count == 1)
    return EFI_SUCCESS;
  const BootTypeCode code = classifier_.Legacy().ClassifyNewDevice(
      {*entry, bbsIndex}, classifier_.CurrentInternalDisks());
  auto options = TRY(classifier_.ClassifyBootOptions({bootOrder, count}));
  TRY(PlaceHeadOfLegacyGroup(options, code, classifier_.CurrentOrderTables().legacy,
                             FirstGroupOf(legacyFirst)));
  StoreNumbers(options, bootOrder);
  return EFI_SUCCESS;
}

EFI_STATUS BootOrderPolicy::FindInsertPosition(BOOLEAN legacyFirst, const uint16_t* bootOrder,
                                               size_t count,
                                               const EFI_DEVICE_PATH_PROTOCOL* newPath,
                                               size_t* index) {
  if (index == nullptr)
    return EFI_INVALID_PARAMETER;
  if (bootOrder == nullptr || count == 0) {
    *index = 0;
    return EFI_SUCCESS;
  }
  if (count > MaxOptions)
    return EFI_ABORTED;
  const DevicePathView path = TRY(DevicePathView::From(newPath));
  const BootTypeCode code = TRY(ClassifyDevicePath(path, classifier_.CurrentInternalDisks()));
  const auto options = TRY(classifier_.ClassifyBootOptions({bootOrder, count}));
  *index = InsertPositionOf(options, code, classifier_.CurrentOrderTables().uefi,
                            FirstGroupOf(legacyFirst));
  return EFI_SUCCESS;
}

EFI_STATUS BootOrderPolicy::SortBootOrderByType(uint16_t* bootOrder, size_t count, uint8_t mode) {
  if (!IsWithinLimits(bootOrder, count))
    return EFI_ABORTED;
  if (count == 1)
    return EFI_SUCCESS;
  const std::span numbers{bootOrder, count};
  if (sortCache_.empty())
    sortCache_ = TRY(Sorted(numbers, mode));
  if (sortCache_.size() != count)
    return EFI_ABORTED;
  // Copying the cache over other options would lose them.
  if (std::ranges::is_permutation(numbers, sortCache_))
    std::ranges::copy(sortCache_, bootOrder);
  else
    std::ranges::copy(TRY(Sorted(numbers, mode)), bootOrder);
  return EFI_SUCCESS;
}

Result<Vector<uint16_t>> BootOrderPolicy::Sorted(std::span<const uint16_t> numbers, uint8_t mode) {
  auto options = TRY(classifier_.ClassifyBootOptions(numbers));
  const OrderTables tables = classifier_.CurrentOrderTables();
  SortByTable(options, mode == UefiSortMode ? tables.uefi : tables.legacy);
  // Without `Setup` the network options stay as they are.
  if (const auto preferred = PreferredIpVersion(); preferred.Status() != EFI_NOT_FOUND)
    OrderNetworkPairs(options, TRY(preferred));

  auto sorted = TRY(Vector<uint16_t>::WithSize(options.size()));
  StoreNumbers(options, sorted.data());
  return sorted;
}

EFI_STATUS BootOrderPolicy::RemoveOptionsOfType(uint16_t* bootOrder, uint16_t* count,
                                                BootTypeCode code) {
  if (bootOrder == nullptr || count == nullptr)
    return EFI_ABORTED;
  auto options = TRY(classifier_.ClassifyBootOptions({bootOrder, *count}));
  options.RemoveIf([&](const Option& option) { return option.readable && option.code == code; });
  std::fill_n(bootOrder, *count, 0);
  StoreNumbers(options, bootOrder);
  *count = static_cast<uint16_t>(options.size());
  return EFI_SUCCESS;
}

EFI_STATUS BootOrderPolicy::MoveFirstDiskToFront(uint16_t* bootOrder, size_t count) {
  if (!IsWithinLimits(bootOrder, count))
    return EFI_ABORTED;
  if (count == 1)
    return EFI_SUCCESS;
  auto options = TRY(classifier_.ClassifyBootOptions({bootOrder, count}));
  MovePreferredDiskToFront(options);
  StoreNumbers(options, bootOrder);
  return EFI_SUCCESS;
}

EFI_STATUS BootOrderPolicy::OrderNetworkOptions(uint16_t* bootOrder, size_t count) {
  if (bootOrder == nullptr || count == 0)
    return EFI_ABORTED;
  const IpVersion preferred = TRY(PreferredIpVersion());
  auto options = TRY(classifier_.ClassifyBootOptions({bootOrder, count}));
  OrderNetworkPairs(options, preferred);
  StoreNumbers(options, bootOrder);
  return EFI_SUCCESS;
}

EFI_STATUS BootOrderPolicy::PrefixLegacyDescription(char16_t** description, const BBS_TABLE* entry,
                                                    uint16_t bbsIndex) {
  if (description == nullptr || *description == nullptr || entry == nullptr)
    return EFI_UNSUPPORTED;
  const uint16_t type = entry->DeviceType;
  if (type != BBS_FLOPPY && type != BBS_HARDDISK && type != BBS_CDROM && type != BBS_BEV_DEVICE)
    return EFI_UNSUPPORTED;
  const StringView label = TRY(LabelOf(
      classifier_.Legacy().ClassifyDevice({*entry, bbsIndex}, classifier_.CurrentInternalDisks())));
  String labelled = TRY(String::From(label));
  TRY(labelled.Append(boot_library::TrimSpaces(*description)));
  FreePool(std::exchange(*description, labelled.Release()));
  return EFI_SUCCESS;
}

EFI_STATUS BootOrderPolicy::RemoveRecoveryOption(uint16_t* bootOrder, uint16_t* count,
                                                 BOOLEAN enable) {
  if (!enable)
    return EFI_SUCCESS;
  if (bootOrder == nullptr || count == nullptr)
    return EFI_ABORTED;
  for (size_t index = 0; index < *count; ++index) {
    if (TRY(classifier_.ClassifyBootOption(bootOrder[index])).isRecovery) {
      std::copy(bootOrder + index + 1, bootOrder + *count, bootOrder + index);
      --*count;
      break;
    }
  }
  return EFI_SUCCESS;
}

}  // namespace qyx::boot_order
