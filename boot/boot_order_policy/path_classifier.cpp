#include "boot/boot_order_policy/path_classifier.h"

#include "boot/boot_library/usb_wwid.h"
#include "platform/runtime/protocol.h"
#include "platform/uefi/block_io.h"
#include "platform/uefi/file_system.h"
#include "platform/uefi/usb_io.h"

namespace qyx::boot_order {
namespace {

using enum BootTypeCode;

IpVersion IpVersionOf(DevicePathNode node) {
  if (node.Is(MESSAGING_DEVICE_PATH, MSG_IPv4_DP))
    return IpVersion::V4;
  return node.Is(MESSAGING_DEVICE_PATH, MSG_IPv6_DP) ? IpVersion::V6 : IpVersion::Other;
}

Result<bool> IsFloppyController(DevicePathNode node) {
  constexpr uint16_t FloppyProduct = 0x0604;
  return node.Is(ACPI_DEVICE_PATH, ACPI_DP) &&
         TRY(node.As<ACPI_HID_DEVICE_PATH>()).HID >> 16 == FloppyProduct;
}

bool LeadsToRemovableMedia(DevicePathView path) {
  for (const DevicePathNode node : path) {
    const auto device = LocateDevice(EFI_BLOCK_IO_PROTOCOL::Guid, path.StartingAt(node));
    const auto* disk = device ? FindProtocol<EFI_BLOCK_IO_PROTOCOL>(device->handle) : nullptr;
    if (disk != nullptr && disk->Media->RemovableMedia)
      return true;
  }
  return false;
}

BootTypeCode ClassifySataDisk(uint16_t port, InternalDisks internalDisks) {
  const auto row = std::ranges::find(internalDisks, port, &InternalDisk::port);
  if (port >= InternalDisk::PortCount || row == internalDisks.end())
    return UefiHardDisk;
  if (row->key == LegacyInternalDisk)
    return UefiInternalDisk;
  return row->key == LegacySecondDisk ? UefiSecondDisk : UefiHardDisk;
}

bool HasNode(DevicePathView path, DevicePathNode wanted) {
  for (const DevicePathNode node : path) {
    if (Equal(node.bytes, wanted.bytes))
      return true;
  }
  return false;
}

bool HasAllNodes(DevicePathView path, DevicePathView wanted) {
  for (const DevicePathNode node : wanted) {
    if (!HasNode(path, node))
      return false;
  }
  return true;
}

// A reader of several cards also speaks the floppy command set, but has its file systems on child
// handles.
bool IsUsbFloppyWithDisk(EFI_HANDLE handle) {
  constexpr uint8_t MassStorageClass = 0x08;
  constexpr uint8_t FloppyCommandSet = 0x04;
  auto* usb = FindProtocol<EFI_USB_IO_PROTOCOL>(handle);
  EFI_USB_INTERFACE_DESCRIPTOR interface;
  return usb != nullptr && FindProtocol<EFI_SIMPLE_FILE_SYSTEM_PROTOCOL>(handle) != nullptr &&
         Succeeded(usb->UsbGetInterfaceDescriptor(usb, &interface)) &&
         interface.InterfaceClass == MassStorageClass &&
         interface.InterfaceSubClass == FloppyCommandSet;
}

Result<BootTypeCode> ClassifyUsbDeviceWithoutPartition(DevicePathView path) {
  for (EFI_HANDLE handle : TRY(LocateHandles<EFI_USB_IO_PROTOCOL>())) {
    const auto device = DevicePathView::OfHandle(handle);
    if (device && HasAllNodes(*device, path) && IsUsbFloppyWithDisk(handle))
      return UefiUsbFloppy;
  }
  return UefiUnclassified;
}

Result<BootTypeCode> ClassifyNodes(DevicePathView path, InternalDisks internalDisks) {
  bool isUsb = false;
  uint16_t sataPort = 0;
  for (const DevicePathNode node : path) {
    if (node.Is(MESSAGING_DEVICE_PATH, MSG_USB_DP))
      isUsb = true;
    if (node.Is(MESSAGING_DEVICE_PATH, MSG_SATA_DP))
      sataPort = TRY(node.As<SATA_DEVICE_PATH>()).HBAPortNumber;

    if (node.Is(BBS_DEVICE_PATH, BBS_BBS_DP))
      return BbsPath;
    if (node.Is(MESSAGING_DEVICE_PATH, MSG_USB_CLASS_DP))
      return UefiUsbClass;
    if (IpVersionOf(node) != IpVersion::Other)
      return UefiNetwork;
    if (node.Is(MEDIA_DEVICE_PATH, MEDIA_HARDDRIVE_DP)) {
      if (!isUsb)
        return ClassifySataDisk(sataPort, internalDisks);
      return LeadsToRemovableMedia(path) ? UefiRemovableUsbDisk : UefiUsbHardDisk;
    }
    if (node.Is(MEDIA_DEVICE_PATH, MEDIA_CDROM_DP))
      return isUsb ? UefiUsbOptical : UefiOptical;
    if (TRY(IsFloppyController(node)))
      return UefiFloppy;
  }
  return isUsb ? ClassifyUsbDeviceWithoutPartition(path) : UefiUnclassified;
}

}  // namespace

Result<BootTypeCode> ClassifyDevicePath(DevicePathView path, InternalDisks internalDisks) {
  const auto expanded = boot_library::ExpandUsbWwidPath(path);
  if (expanded.Status() == EFI_OUT_OF_RESOURCES)
    return EFI_OUT_OF_RESOURCES;
  return ClassifyNodes(expanded ? expanded->View() : path, internalDisks);
}

IpVersion NetworkIpVersion(DevicePathView path) {
  for (const DevicePathNode node : path) {
    if (const IpVersion version = IpVersionOf(node); version != IpVersion::Other)
      return version;
  }
  return IpVersion::Other;
}

}  // namespace qyx::boot_order
