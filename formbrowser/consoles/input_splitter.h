// One keyboard made of all that the browser has taken, and of the one that the system had before.
#pragma once

#include "formbrowser/consoles/device_list.h"
#include "platform/runtime/event.h"

#include "platform/uefi/console.h"

namespace qyx::browser {

// There is no fan-out for pointers: they reach the engines through the setup pointer.
class InputSplitter : public EFI_SIMPLE_TEXT_INPUT_PROTOCOL,
                      public EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL,
                      Pinned {
 public:
  InputSplitter();

  void Setup();
  void SwitchIn();
  void Teardown();

  void AddDevice(EFI_HANDLE handle);
  void RemoveDevice(EFI_HANDLE handle);

 private:
  using Input = EFI_SIMPLE_TEXT_INPUT_PROTOCOL;
  using InputEx = EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL;

  EFI_STATUS ResetAll(BOOLEAN extendedVerification);
  EFI_STATUS ReadAny(EFI_INPUT_KEY* key);
  EFI_STATUS ResetAllEx(BOOLEAN extendedVerification);
  EFI_STATUS ReadAnyEx(EFI_KEY_DATA* key);
  EFI_STATUS SetStateOfAll(const EFI_KEY_TOGGLE_STATE* state);
  EFI_STATUS RefuseKeyNotify(const EFI_KEY_DATA* key, EFI_KEY_NOTIFY_FUNCTION notify,
                             void** handle);
  EFI_STATUS RefuseKeyNotifyRemoval(void* handle);
  void SignalIfKeyWaits(Event& event);

  DeviceList<Input> devices_;
  DeviceList<InputEx> devicesEx_;
  Input* prior_ = nullptr;
  InputEx* priorEx_ = nullptr;

  Event keyEvent_;
  Event keyEventEx_;
  // Checking a device's event clears it, so the answer is kept until the key is read.
  bool keyPending_ = false;
  EFI_KEY_TOGGLE_STATE toggleState_ = 0;  // For devices that arrive later.
};

}  // namespace qyx::browser
