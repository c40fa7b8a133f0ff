// Stands in for one protocol on the system's console-out handle.
#pragma once

#include "formbrowser/consoles/device_list.h"

namespace qyx::browser {

// Calls go to the devices and then to the prior interface, which may be absent.
template <typename Protocol>
class FanOut : public Protocol, Pinned {
 public:
  // Remembers the interface that the handle has now.
  void Setup() {
    if (!IsInstalled())
      prior_ = FindProtocol<Protocol>(Handle());
  }

  // Whether it has taken that interface's place.
  bool SwitchIn() {
    if (prior_ == nullptr || IsInstalled())
      return IsInstalled();
    replacedPrior_ = Succeeded(Reinstall(prior_, this));
    // The platform's splitter withdraws an interface when it loses the last device that has it.
    if (EFI_HANDLE handle = Handle(); !replacedPrior_)
      (void)InstallProtocol<Protocol>(handle, *this);
    return replacedPrior_;
  }

  void Teardown() {
    if (IsInstalled())
      (void)(replacedPrior_ ? Reinstall(this, prior_)
                            : UninstallProtocol<Protocol>(Handle(), *this));
    devices_.Clear();
  }

  bool AddDevice(EFI_HANDLE handle) { return devices_.Add(handle, this) != nullptr; }
  void RemoveDevice(EFI_HANDLE handle) { devices_.Remove(handle); }
  const DeviceList<Protocol>& Devices() const { return devices_; }

 protected:
  explicit FanOut(const Protocol& members) : Protocol(members) {}

  // Whose mode is mirrored: the first device, else the prior interface, else null.
  Protocol* Leader() const { return devices_.empty() ? prior_ : *devices_.begin(); }

  DeviceList<Protocol> devices_;
  Protocol* prior_ = nullptr;

 private:
  static EFI_HANDLE Handle() { return SystemTable().ConsoleOutHandle; }
  static EFI_STATUS Reinstall(Protocol* old, Protocol* replacement) {
    return BootServices().ReinstallProtocolInterface(Handle(), &Protocol::Guid, old, replacement);
  }

  bool IsInstalled() const { return FindProtocol<Protocol>(Handle()) == this; }

  bool replacedPrior_ = false;
};

}  // namespace qyx::browser
