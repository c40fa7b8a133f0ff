#include "boot/boot_library/paths.h"

#include "platform/runtime/load_option.h"

namespace qyx::boot_library {
namespace {

Result<HARDDRIVE_DEVICE_PATH> PartitionOf(DevicePathNode node) {
  if (!node.Is(MEDIA_DEVICE_PATH, MEDIA_HARDDRIVE_DP))
    return EFI_NOT_FOUND;
  return node.As<HARDDRIVE_DEVICE_PATH>();
}

// A partition stays the same when it is moved or resized.
bool IsSamePartition(const HARDDRIVE_DEVICE_PATH& left, const HARDDRIVE_DEVICE_PATH& right) {
  return left.PartitionNumber == right.PartitionNumber && left.MBRType == right.MBRType &&
         left.SignatureType == right.SignatureType && Equal(left.Signature, right.Signature);
}

}  // namespace

bool IsShortUsbPath(DevicePathView path) {
  return path.First().Is(MESSAGING_DEVICE_PATH, MSG_USB_CLASS_DP) ||
         path.First().Is(MESSAGING_DEVICE_PATH, MSG_USB_WWID_DP);
}

bool CompareHardDriveNodes(DevicePathView path, DevicePathView shortPath) {
  const auto wanted = PartitionOf(shortPath.First());
  if (!wanted)
    return false;
  for (const DevicePathNode node : path) {
    if (const auto partition = PartitionOf(node); partition && IsSamePartition(*partition, *wanted))
      return true;
  }
  return false;
}

Result<DevicePath> RemoveMatchingInstances(DevicePathView instances, DevicePathView instance) {
  DevicePath kept;
  for (const DevicePathView other : TRY(SplitInstances(instances))) {
    if (!other.StartsWith(instance) && !instance.StartsWith(other))
      TRY(kept.AppendInstance(other));
  }
  return kept;
}

Result<bool> InstanceIsPresent(DevicePathView instances, DevicePathView instance) {
  const auto all = TRY(SplitInstances(instances));
  return std::ranges::any_of(all, [&](DevicePathView other) { return other == instance; });
}

Result<DevicePath> BootOptionDevicePath(uint16_t number) {
  const Bytes variable = TRY(ReadBootVariable(number));
  return DevicePath::From(TRY(LoadOption::Parse(variable)).path);
}

Result<DevicePath> ReadDevicePathVariable(const VariableId& variable) {
  const Bytes value = TRY(ReadVariable(variable));
  return DevicePath::From(TRY(DevicePathView::Parse(value)));
}

StringView TrimSpaces(StringView text) {
  while (text.starts_with(u' '))
    text.remove_prefix(1);
  while (text.ends_with(u' '))
    text.remove_suffix(1);
  return text;
}

}  // namespace qyx::boot_library
