#include "boot/boot_library/usb_wwid.h"

#include "boot/boot_library/boot_library.h"
#include "platform/runtime/list.h"
#include "platform/runtime/protocol.h"
#include "platform/uefi/file_system.h"
#include "platform/uefi/usb_io.h"

namespace qyx::boot_library {
namespace {

auto Cache() { return ListOf{Library().shared->usbWwidCache, &UsbWwidCacheEntry::link}; }

DevicePathView PathOf(const UsbWwidCacheEntry& entry) {
  return DevicePathView::From(entry.path).ValueOr({});
}

ByteSpan WwidNodeOf(const UsbWwidCacheEntry& entry) {
  return BytesAt(entry.wwidNode, entry.wwidNode->Length[0] | entry.wwidNode->Length[1] << 8);
}

Result<String> ReadSerialNumber(EFI_USB_IO_PROTOCOL& usb, uint8_t stringIndex) {
  uint16_t* languages = nullptr;
  uint16_t tableSize = 0;
  TRY(usb.UsbGetSupportedLanguages(&usb, &languages, &tableSize));
  for (const uint16_t language : std::span{languages, tableSize / sizeof *languages}) {
    char16_t* text = nullptr;
    const EFI_STATUS status = usb.UsbGetStringDescriptor(&usb, language, stringIndex, &text);
    if (Succeeded(status))
      return String::Adopt(text);
    if (status == EFI_OUT_OF_RESOURCES)
      return status;
  }
  return EFI_NOT_FOUND;
}

// A path of that one node.
Result<DevicePath> MakeWwidNode(EFI_USB_IO_PROTOCOL& usb) {
  EFI_USB_DEVICE_DESCRIPTOR device;
  TRY(usb.UsbGetDeviceDescriptor(&usb, &device));
  if (device.StrSerialNumber == 0)
    return EFI_NOT_FOUND;
  EFI_USB_INTERFACE_DESCRIPTOR interface;
  TRY(usb.UsbGetInterfaceDescriptor(&usb, &interface));
  const String serialNumber = TRY(ReadSerialNumber(usb, device.StrSerialNumber));

  const Bytes payload = TRY(ByteWriter{}
                                .Write<uint16_t>(interface.InterfaceNumber)
                                .Write(device.IdVendor)
                                .Write(device.IdProduct)
                                .WriteBytes(ContentOf(serialNumber))
                                .Finish());
  DevicePath node;
  TRY(node.AppendNode(MESSAGING_DEVICE_PATH, MSG_USB_WWID_DP, payload));
  return node;
}

void DropRemovedFileSystems() {
  for (UsbWwidCacheEntry& entry : Cache()) {
    const auto found = LocateDevice(EFI_SIMPLE_FILE_SYSTEM_PROTOCOL::Guid, PathOf(entry));
    if (found && found->remaining.empty())
      continue;
    RemoveFromList(entry.link);
    FreePool(entry.path);
    FreePool(entry.wwidNode);
    FreePool(&entry);
  }
}

EFI_STATUS AddFileSystem(EFI_HANDLE fileSystem) {
  const DevicePathView path = TRY(DevicePathView::OfHandle(fileSystem));
  for (const UsbWwidCacheEntry& entry : Cache()) {
    if (PathOf(entry) == path)
      return EFI_SUCCESS;
  }
  const LocatedDevice usb = TRY(LocateDevice(EFI_USB_IO_PROTOCOL::Guid, path));
  DevicePath node = TRY(MakeWwidNode(*TRY(HandleProtocol<EFI_USB_IO_PROTOCOL>(usb.handle))));
  DevicePath copy = TRY(DevicePath::From(path));

  UsbWwidCacheEntry& entry = *TRY(Make<UsbWwidCacheEntry>()).release();
  entry.path = copy.Release();
  entry.usbPathSize = path.NodeBytes().size() - usb.remaining.NodeBytes().size();
  entry.wwidNode = node.Release();
  AppendToList(Library().shared->usbWwidCache, entry.link);
  return EFI_SUCCESS;
}

EFI_STATUS RefreshCache() {
  DropRemovedFileSystems();
  for (EFI_HANDLE handle : TRY(LocateHandles<EFI_SIMPLE_FILE_SYSTEM_PROTOCOL>())) {
    // Any other failure means that this is no USB device with a serial number.
    if (AddFileSystem(handle) == EFI_OUT_OF_RESOURCES)
      return EFI_OUT_OF_RESOURCES;
  }
  return EFI_SUCCESS;
}

}  // namespace

Result<DevicePath> ExpandUsbWwidPath(DevicePathView shortPath) {
  const DevicePathNode wwid = shortPath.First();
  if (!wwid.Is(MESSAGING_DEVICE_PATH, MSG_USB_WWID_DP))
    return EFI_NOT_FOUND;
  TRY(RefreshCache());
  for (const UsbWwidCacheEntry& entry : Cache()) {
    if (!Equal(WwidNodeOf(entry), wwid.bytes))
      continue;
    const ByteSpan device = TRY(Slice(PathOf(entry).NodeBytes(), 0, entry.usbPathSize));
    const ByteSpan rest = shortPath.AllBytes().subspan(wwid.bytes.size());
    const Bytes whole = TRY(ByteWriter{}.WriteBytes(device).WriteBytes(rest).Finish());
    return DevicePath::From(TRY(DevicePathView::Parse(whole)));
  }
  return EFI_NOT_FOUND;
}

}  // namespace qyx::boot_library
