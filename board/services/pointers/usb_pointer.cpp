#include "board/services/pointers/usb_pointer.h"

#include <algorithm>

#include "include/browser_hooks.h"
#include "platform/runtime/bytes.h"
#include "platform/runtime/protocol.h"
#include "platform/runtime/thunk.h"
#include "platform/uefi/pci_io.h"

namespace qyx::board {
namespace {

using Relative = EFI_SIMPLE_POINTER_PROTOCOL;
using Absolute = EFI_ABSOLUTE_POINTER_PROTOCOL;

constexpr uint8_t LeftButton = Bit(0);
constexpr uint8_t RightButton = Bit(1);
constexpr uint64_t TabletRange = 0x7FFF;
constexpr size_t PollMilliseconds = 8;

// The host's console splitter scales movements to a resolution of 65536, so that a pixel arrives
// at the console input as 2560. It multiplies in 32 bits, which sets the limit.
constexpr uint64_t Resolution = 128;
constexpr int32_t MovementPerPixel = 5;
constexpr int32_t LargestMovement = INT16_MAX;

struct MouseReport {
  uint8_t buttons;
  int8_t x;
  int8_t y;
};

struct TabletReport {
  uint8_t buttons;
  uint16_t x;
  uint16_t y;
} PACKED;

Result<UsbPointer::Kind> KindOf(EFI_USB_IO_PROTOCOL& usb) {
  constexpr uint16_t EmulatorVendor = 0x0627;
  constexpr uint8_t HumanInterfaceClass = 3;
  constexpr uint8_t KeyboardProtocol = 1;
  constexpr uint8_t BootSubClass = 1;
  EFI_USB_DEVICE_DESCRIPTOR device;
  EFI_USB_INTERFACE_DESCRIPTOR interface;
  TRY(usb.UsbGetDeviceDescriptor(&usb, &device));
  TRY(usb.UsbGetInterfaceDescriptor(&usb, &interface));
  if (device.IdVendor != EmulatorVendor || interface.InterfaceClass != HumanInterfaceClass ||
      interface.InterfaceProtocol == KeyboardProtocol)
    return EFI_UNSUPPORTED;
  return interface.InterfaceSubClass == BootSubClass ? UsbPointer::Kind::Mouse
                                                     : UsbPointer::Kind::Tablet;
}

void ConnectUsbControllers() {
  constexpr uint32_t ClassOffset = 0x0A;
  constexpr uint16_t UsbControllerClass = 0x0C03;
  for (EFI_HANDLE handle : LocateHandles<EFI_PCI_IO_PROTOCOL>().ValueOr({})) {
    auto* pci = FindProtocol<EFI_PCI_IO_PROTOCOL>(handle);
    uint16_t deviceClass = 0;
    (void)pci->Pci.Read(pci, EfiPciIoWidthUint16, ClassOffset, 1, &deviceClass);
    if (deviceClass == UsbControllerClass)
      (void)BootServices().ConnectController(handle, nullptr, nullptr, true);
  }
}

}  // namespace

UsbPointer::UsbPointer(EFI_HANDLE controller, EFI_USB_IO_PROTOCOL& usb, Kind kind)
    : Relative{.Reset = Thunk<&UsbPointer::ResetDevice>,
               .GetState = Thunk<&UsbPointer::GetMovement>,
               .Mode = &relativeMode_},
      Absolute{.Reset = Thunk<&UsbPointer::ResetDevice>,
               .GetState = Thunk<&UsbPointer::GetPosition>,
               .Mode = &absoluteMode_},
      controller_(controller),
      usb_(usb),
      kind_(kind),
      relativeMode_{Resolution, Resolution, 0, true, true},
      absoluteMode_{.AbsoluteMaxX = TabletRange,
                    .AbsoluteMaxY = TabletRange,
                    .Attributes = EFI_ABSP_SupportsAltActive} {}

EFI_STATUS UsbPointer::Attach() {
  TRY(waitForInput_.Create(EVT_NOTIFY_WAIT, TPL_NOTIFY, [this] {
    if (reportCount_ != 0)
      waitForInput_.Signal();
  }));
  Relative::WaitForInput = Absolute::WaitForInput = waitForInput_.Handle();

  TRY(usb_.UsbGetEndpointDescriptor(&usb_, 0, &endpoint_));
  TRY(usb_.UsbAsyncInterruptTransfer(&usb_, endpoint_.EndpointAddress, true, PollMilliseconds,
                                     endpoint_.MaxPacketSize, OnTransfer, this));
  const EFI_STATUS status = InstallProtocol(controller_, ProtocolGuid(), Interface());
  if (Failed(status))
    StopTransfers();
  return status;
}

EFI_STATUS UsbPointer::Detach() {
  TRY(UninstallProtocol(controller_, ProtocolGuid(), Interface()));
  StopTransfers();
  return EFI_SUCCESS;
}

void UsbPointer::StopTransfers() {
  (void)usb_.UsbAsyncInterruptTransfer(&usb_, endpoint_.EndpointAddress, false, 0, 0, nullptr,
                                       nullptr);
}

EFI_STATUS EFIAPI UsbPointer::OnTransfer(void* data, size_t size, void* self, uint32_t status) {
  if (status != EFI_USB_NOERROR)
    return EFI_DEVICE_ERROR;
  auto& device = *static_cast<UsbPointer*>(self);
  if (device.kind_ == Kind::Mouse) {
    const auto report = TRY(ReadAt<MouseReport>(BytesAt(data, size)));
    device.Queue({report.buttons, report.x * MovementPerPixel, report.y * MovementPerPixel});
  } else {
    const auto report = TRY(ReadAt<TabletReport>(BytesAt(data, size)));
    device.Queue({report.buttons, report.x, report.y});
  }
  return EFI_SUCCESS;
}

void UsbPointer::Queue(Report report) {
  const RaisedTpl exclusive{TPL_NOTIFY};
  const bool changesButtons = std::exchange(buttons_, report.buttons) != report.buttons;
  const bool followsChange = std::exchange(lastChangedButtons_, changesButtons);
  const bool standsAlone = reportCount_ == 0 || changesButtons || followsChange;
  if (standsAlone && reportCount_ < reports_.size()) {
    reports_[reportCount_++] = report;
    return;
  }
  Report& last = reports_[reportCount_ - 1];
  if (kind_ == Kind::Mouse) {
    report.x = std::clamp(report.x + last.x, -LargestMovement, LargestMovement);
    report.y = std::clamp(report.y + last.y, -LargestMovement, LargestMovement);
  }
  last = report;
}

Result<UsbPointer::Report> UsbPointer::TakeReport() {
  const RaisedTpl exclusive{TPL_NOTIFY};
  if (reportCount_ == 0)
    return EFI_NOT_READY;
  const Report report = reports_[0];
  std::copy(reports_.begin() + 1, reports_.end(), reports_.begin());
  --reportCount_;
  return report;
}

EFI_STATUS UsbPointer::ResetDevice(BOOLEAN) {
  reportCount_ = 0;
  return EFI_SUCCESS;
}

EFI_STATUS UsbPointer::GetMovement(EFI_SIMPLE_POINTER_STATE* state) {
  const Report report = TRY(TakeReport());
  *state = {report.x, report.y, 0, (report.buttons & LeftButton) != 0,
            (report.buttons & RightButton) != 0};
  return EFI_SUCCESS;
}

EFI_STATUS UsbPointer::GetPosition(EFI_ABSOLUTE_POINTER_STATE* state) {
  static_assert(LeftButton == EFI_ABSP_TouchActive && RightButton == EFI_ABS_AltActive);
  const Report report = TRY(TakeReport());
  *state = {static_cast<uint64_t>(report.x), static_cast<uint64_t>(report.y), 0,
            static_cast<uint32_t>(report.buttons & (LeftButton | RightButton))};
  return EFI_SUCCESS;
}

const EFI_GUID& UsbPointer::ProtocolGuid() const {
  return kind_ == Kind::Mouse ? Relative::Guid : Absolute::Guid;
}

void* UsbPointer::Interface() {
  if (kind_ == Kind::Mouse)
    return static_cast<Relative*>(this);
  return static_cast<Absolute*>(this);
}

UsbPointerDriver::UsbPointerDriver()
    : binding_{.Supported = StateThunk<&UsbPointerDriver::Supported>,
               .Start = StateThunk<&UsbPointerDriver::StartOn>,
               .Stop = StateThunk<&UsbPointerDriver::StopOn>,
               .Version = 0x10,
               .ImageHandle = ImageHandle(),
               .DriverBindingHandle = ImageHandle()} {}

EFI_STATUS UsbPointerDriver::Start() {
  // The host connects only what it boots from. USB takes time, so it waits until a form is shown.
  TRY(browserStart_.CreateProtocolNotify(BrowserStartMarkerProtocol::Guid, TPL_CALLBACK,
                                         ConnectUsbControllers));
  return InstallProtocol<EFI_DRIVER_BINDING_PROTOCOL>(binding_.DriverBindingHandle, binding_);
}

EFI_STATUS UsbPointerDriver::Supported(EFI_DRIVER_BINDING_PROTOCOL*, EFI_HANDLE controller,
                                       const EFI_DEVICE_PATH_PROTOCOL*) {
  const EFI_STATUS status = KindOf(*TRY(OpenUsb(controller))).Status();
  CloseUsb(controller);
  return status;
}

EFI_STATUS UsbPointerDriver::StartOn(EFI_DRIVER_BINDING_PROTOCOL*, EFI_HANDLE controller,
                                     const EFI_DEVICE_PATH_PROTOCOL*) {
  EFI_USB_IO_PROTOCOL& usb = *TRY(OpenUsb(controller));
  ScopeExit undo{[&] { CloseUsb(controller); }};
  TRY(devices_.Reserve(devices_.size() + 1));
  auto device = TRY(Make<UsbPointer>(controller, usb, TRY(KindOf(usb))));
  TRY(device->Attach());
  undo.Dismiss();
  return devices_.Append(std::move(device));
}

EFI_STATUS UsbPointerDriver::StopOn(EFI_DRIVER_BINDING_PROTOCOL*, EFI_HANDLE controller, size_t,
                                    EFI_HANDLE*) {
  const auto* device = std::ranges::find(devices_, controller, &UsbPointer::Controller);
  if (device == devices_.end())
    return EFI_UNSUPPORTED;
  TRY((*device)->Detach());
  devices_.Remove(device - devices_.begin());
  CloseUsb(controller);
  return EFI_SUCCESS;
}

Result<EFI_USB_IO_PROTOCOL*> UsbPointerDriver::OpenUsb(EFI_HANDLE controller) const {
  void* usb = nullptr;
  TRY(BootServices().OpenProtocol(controller, &EFI_USB_IO_PROTOCOL::Guid, &usb,
                                  binding_.DriverBindingHandle, controller,
                                  EFI_OPEN_PROTOCOL_BY_DRIVER));
  return static_cast<EFI_USB_IO_PROTOCOL*>(usb);
}

void UsbPointerDriver::CloseUsb(EFI_HANDLE controller) const {
  (void)BootServices().CloseProtocol(controller, &EFI_USB_IO_PROTOCOL::Guid,
                                     binding_.DriverBindingHandle, controller);
}

}  // namespace qyx::board
