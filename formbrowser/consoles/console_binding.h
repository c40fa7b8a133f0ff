// The driver binding with which the browser takes console devices from the platform's own drivers.
#pragma once

#include "platform/runtime/callback.h"
#include "platform/runtime/guard.h"
#include "platform/runtime/vector.h"
#include "platform/uefi/driver_binding.h"

namespace qyx::browser {

class ConsoleHotPlugBinding : public EFI_DRIVER_BINDING_PROTOCOL, Pinned {
 public:
  using Notify = Callback<void(EFI_HANDLE console)>;

  ConsoleHotPlugBinding();

  EFI_STATUS Install(Notify started, Notify stopped);
  // Lets go of every device first, and tells which those were.
  Vector<EFI_HANDLE> Uninstall();

 private:
  EFI_STATUS SupportsDevice(EFI_HANDLE device, const EFI_DEVICE_PATH_PROTOCOL* remainingPath);
  EFI_STATUS StartDevice(EFI_HANDLE device, const EFI_DEVICE_PATH_PROTOCOL* remainingPath);
  EFI_STATUS StopDevice(EFI_HANDLE device, size_t childCount, EFI_HANDLE* children);

  bool OpenMarker(EFI_HANDLE device, const EFI_GUID& marker);
  bool CloseMarker(EFI_HANDLE device, const EFI_GUID& marker);

  EFI_COMPONENT_NAME2_PROTOCOL name_;
  EFI_COMPONENT_NAME2_PROTOCOL name2_;
  Notify started_;
  Notify stopped_;
  Vector<EFI_HANDLE> devices_;
};

}  // namespace qyx::browser
