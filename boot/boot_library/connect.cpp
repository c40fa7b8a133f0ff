#include "boot/boot_library/connect.h"

#include "boot/boot_library/paths.h"
#include "library/waypoint/waypoint.h"
#include "platform/runtime/protocol.h"
#include "platform/uefi/dxe_services.h"
#include "platform/uefi/pci_io.h"

namespace qyx::boot_library {
namespace {

// EFI_NOT_FOUND when there was no driver to start.
EFI_STATUS DispatchDrivers() {
  const auto* services =
      static_cast<const EFI_DXE_SERVICES*>(FindConfigurationTable(DXE_SERVICES_TABLE_GUID));
  return services != nullptr ? services->Dispatch() : EFI_NOT_FOUND;
}

EFI_STATUS ConnectInstance(DevicePathView path) {
  for (EFI_HANDLE previous = nullptr;;) {
    const LocatedDevice device = TRY(LocateDevice(EFI_DEVICE_PATH_PROTOCOL::Guid, path));
    // No child has appeared, so its driver may not have been started yet.
    if (device.handle == previous)
      TRY(DispatchDrivers());
    (void)BootServices().ConnectController(device.handle, nullptr, device.remaining.Raw(), false);
    if (device.remaining.empty())
      return EFI_SUCCESS;
    previous = device.handle;
  }
}

bool IsUsbHost(EFI_HANDLE handle, UsbHostKind kind) {
  constexpr uint32_t ClassCodeOffset = 9;
  struct ClassCode {
    UsbHostKind kind;
    uint8_t subClass;
    uint8_t baseClass;
  } code;

  auto* pci = FindProtocol<EFI_PCI_IO_PROTOCOL>(handle);
  if (pci == nullptr ||
      Failed(pci->Pci.Read(pci, EfiPciIoWidthUint8, ClassCodeOffset, sizeof code, &code)))
    return false;
  return code.baseClass == PCI_CLASS_SERIAL && code.subClass == PCI_CLASS_SERIAL_USB &&
         (kind == UsbHostKind::Any || code.kind == kind);
}

void ConnectEveryHandle() {
  size_t count = 0;
  EFI_HANDLE* handles = nullptr;
  if (Failed(BootServices().LocateHandleBuffer(AllHandles, nullptr, nullptr, &count, &handles)))
    return;
  for (EFI_HANDLE handle : Vector<EFI_HANDLE>::Adopt(handles, count))
    (void)BootServices().ConnectController(handle, nullptr, nullptr, true);
}

}  // namespace

EFI_STATUS ConnectDevicePath(DevicePathView path) {
  EFI_STATUS status = EFI_NOT_FOUND;
  for (const DevicePath& instance : TRY(SplitInstances(path)))
    status = ConnectInstance(instance);
  return status;
}

EFI_STATUS ConnectUsbClassPath(UsbHostKind kind, DevicePathView shortPath) {
  if (!IsShortUsbPath(shortPath) ||
      (kind != UsbHostKind::Uhci && kind != UsbHostKind::Ehci && kind != UsbHostKind::Any))
    return EFI_INVALID_PARAMETER;
  EFI_STATUS status = EFI_NOT_FOUND;
  for (EFI_HANDLE handle : TRY(LocateHandles<EFI_PCI_IO_PROTOCOL>())) {
    if (IsUsbHost(handle, kind) &&
        Succeeded(BootServices().ConnectController(handle, nullptr, shortPath.Raw(), false)))
      status = EFI_SUCCESS;
  }
  return status;
}

void ConnectAllControllers() {
  do {
    ConnectEveryHandle();
  } while (Succeeded(DispatchDrivers()));
}

EFI_STATUS TriggerWaypoint(const EFI_GUID& waypoint) {
  WaypointData data;
  return WaypointTrigger(waypoint, data);
}

WaypointBracket::WaypointBracket(WaypointSwitches switches, const EFI_GUID& before,
                                 const EFI_GUID& after)
    : triggersAfter_(switches.after), after_(after) {
  if (switches.before)
    (void)TriggerWaypoint(before);
}

WaypointBracket::~WaypointBracket() {
  if (triggersAfter_)
    (void)TriggerWaypoint(after_);
}

}  // namespace qyx::boot_library
