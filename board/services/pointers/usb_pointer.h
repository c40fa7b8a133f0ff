// A driver for the emulator's USB mouse and USB tablet. The host firmware has none.
#pragma once

#include <array>

#include "platform/runtime/event.h"
#include "platform/runtime/vector.h"
#include "platform/uefi/console.h"
#include "platform/uefi/driver_binding.h"
#include "platform/uefi/usb_io.h"

namespace qyx::board {

// One device. It installs the protocol of its kind only.
class UsbPointer : public EFI_SIMPLE_POINTER_PROTOCOL,
                   public EFI_ABSOLUTE_POINTER_PROTOCOL,
                   Pinned {
 public:
  enum class Kind : uint8_t { Mouse, Tablet };

  UsbPointer(EFI_HANDLE controller, EFI_USB_IO_PROTOCOL& usb, Kind kind);

  EFI_STATUS Attach();
  EFI_STATUS Detach();

  EFI_HANDLE Controller() const { return controller_; }

 private:
  // A movement of the mouse, or a position of the tablet.
  struct Report {
    uint8_t buttons;
    int32_t x;
    int32_t y;
  };

  static EFI_STATUS EFIAPI OnTransfer(void* data, size_t size, void* self, uint32_t status);
  void Queue(Report report);
  Result<Report> TakeReport();
  void StopTransfers();

  EFI_STATUS ResetDevice(BOOLEAN);
  EFI_STATUS GetMovement(EFI_SIMPLE_POINTER_STATE* state);
  EFI_STATUS GetPosition(EFI_ABSOLUTE_POINTER_STATE* state);

  const EFI_GUID& ProtocolGuid() const;
  void* Interface();

  EFI_HANDLE controller_;
  EFI_USB_IO_PROTOCOL& usb_;
  Kind kind_;
  EFI_USB_ENDPOINT_DESCRIPTOR endpoint_{};
  EFI_SIMPLE_POINTER_MODE relativeMode_;
  EFI_ABSOLUTE_POINTER_MODE absoluteMode_;
  Event waitForInput_;

  // One for each change of the buttons, so that a click between two reads is not lost.
  std::array<Report, 32> reports_{};
  size_t reportCount_ = 0;
  uint8_t buttons_ = 0;
  bool lastChangedButtons_ = false;
};

class UsbPointerDriver {
 public:
  UsbPointerDriver();

  EFI_STATUS Start();

 private:
  EFI_STATUS Supported(EFI_DRIVER_BINDING_PROTOCOL*, EFI_HANDLE controller,
                       const EFI_DEVICE_PATH_PROTOCOL*);
  EFI_STATUS StartOn(EFI_DRIVER_BINDING_PROTOCOL*, EFI_HANDLE controller,
                     const EFI_DEVICE_PATH_PROTOCOL*);
  EFI_STATUS StopOn(EFI_DRIVER_BINDING_PROTOCOL*, EFI_HANDLE controller, size_t, EFI_HANDLE*);

  Result<EFI_USB_IO_PROTOCOL*> OpenUsb(EFI_HANDLE controller) const;
  void CloseUsb(EFI_HANDLE controller) const;

  EFI_DRIVER_BINDING_PROTOCOL binding_;
  Event browserStart_;
  Vector<Owned<UsbPointer>> devices_;
};

}  // namespace qyx::board
