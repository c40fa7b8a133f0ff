#include "formbrowser/consoles/input_splitter.h"

#include "platform/runtime/thunk.h"

namespace qyx::browser {

InputSplitter::InputSplitter()
    : Input{.Reset = Thunk<&InputSplitter::ResetAll>,
            .ReadKeyStroke = Thunk<&InputSplitter::ReadAny>},
      InputEx{.Reset = Thunk<&InputSplitter::ResetAllEx>,
              .ReadKeyStrokeEx = Thunk<&InputSplitter::ReadAnyEx>,
              .SetState = Thunk<&InputSplitter::SetStateOfAll>,
              .RegisterKeyNotify = Thunk<&InputSplitter::RefuseKeyNotify>,
              .UnregisterKeyNotify = Thunk<&InputSplitter::RefuseKeyNotifyRemoval>} {}

void InputSplitter::Setup() {
  (void)keyEvent_.Create(EVT_NOTIFY_WAIT, TPL_NOTIFY, [this] { SignalIfKeyWaits(keyEvent_); });
  (void)keyEventEx_.Create(EVT_NOTIFY_WAIT, TPL_NOTIFY, [this] { SignalIfKeyWaits(keyEventEx_); });
  WaitForKey = keyEvent_.Handle();
  WaitForKeyEx = keyEventEx_.Handle();
  keyPending_ = false;

  prior_ = SystemTable().ConIn;
  // The fan-out is still there if the last teardown could not take it off the handle.
  if (auto* found = FindProtocol<InputEx>(SystemTable().ConsoleInHandle); found != this)
    priorEx_ = found;
}

void InputSplitter::SwitchIn() {
  if (!keyEvent_.IsOpen() || !keyEventEx_.IsOpen())
    return;
  SystemTable().ConIn = this;
  if (priorEx_ != nullptr) {
    (void)BootServices().ReinstallProtocolInterface(SystemTable().ConsoleInHandle, &InputEx::Guid,
                                                    priorEx_, static_cast<InputEx*>(this));
  }
}

void InputSplitter::Teardown() {
  if (FindProtocol<InputEx>(SystemTable().ConsoleInHandle) == this) {
    (void)BootServices().ReinstallProtocolInterface(SystemTable().ConsoleInHandle, &InputEx::Guid,
                                                    static_cast<InputEx*>(this), priorEx_);
  }
  SystemTable().ConIn = prior_;
  devices_.Clear();
  devicesEx_.Clear();
  keyEvent_.Close();
  keyEventEx_.Close();
  WaitForKey = WaitForKeyEx = nullptr;
}

// Checking a new device's event drops a signal that is left over from its former owner.
void InputSplitter::AddDevice(EFI_HANDLE handle) {
  if (Input* device = devices_.Add(handle, this))
    IsSignaled(device->WaitForKey);
  if (InputEx* device = devicesEx_.Add(handle, this)) {
    if (toggleState_ != 0)
      (void)device->SetState(device, &toggleState_);
    IsSignaled(device->WaitForKeyEx);
  }
}

void InputSplitter::RemoveDevice(EFI_HANDLE handle) {
  devices_.Remove(handle);
  devicesEx_.Remove(handle);
}

EFI_STATUS InputSplitter::ResetAll(BOOLEAN extendedVerification) {
  keyPending_ = false;
  return devices_.CallAll<&Input::Reset>(prior_, extendedVerification);
}

EFI_STATUS InputSplitter::ResetAllEx(BOOLEAN extendedVerification) {
  keyPending_ = false;
  return devicesEx_.CallAll<&InputEx::Reset>(priorEx_, extendedVerification);
}

EFI_STATUS InputSplitter::ReadAny(EFI_INPUT_KEY* key) {
  if (key == nullptr)
    return EFI_INVALID_PARAMETER;
  keyPending_ = false;
  *key = {};
  return devices_.CallUntilSuccess<&Input::ReadKeyStroke>(prior_, key) ? EFI_SUCCESS
                                                                       : EFI_NOT_READY;
}

EFI_STATUS InputSplitter::ReadAnyEx(EFI_KEY_DATA* key) {
  if (key == nullptr)
    return EFI_INVALID_PARAMETER;
  keyPending_ = false;
  *key = {};
  return devicesEx_.CallUntilSuccess<&InputEx::ReadKeyStrokeEx>(priorEx_, key) ? EFI_SUCCESS
                                                                               : EFI_NOT_READY;
}

EFI_STATUS InputSplitter::SetStateOfAll(const EFI_KEY_TOGGLE_STATE* state) {
  if (state == nullptr)
    return EFI_INVALID_PARAMETER;
  for (InputEx* device : devicesEx_)
    TRY(device->SetState(device, state));
  if ((*state & EFI_TOGGLE_STATE_VALID) != 0)
    toggleState_ = *state;
  return priorEx_ != nullptr ? priorEx_->SetState(priorEx_, state) : EFI_SUCCESS;
}

EFI_STATUS InputSplitter::RefuseKeyNotify(const EFI_KEY_DATA*, EFI_KEY_NOTIFY_FUNCTION, void**) {
  return EFI_UNSUPPORTED;
}

EFI_STATUS InputSplitter::RefuseKeyNotifyRemoval(void*) { return EFI_UNSUPPORTED; }

void InputSplitter::SignalIfKeyWaits(Event& event) {
  const auto hasKey = [](const Input* device) {
    return device != nullptr && IsSignaled(device->WaitForKey);
  };
  keyPending_ = keyPending_ || std::ranges::any_of(devices_, hasKey) || hasKey(prior_);
  if (keyPending_)
    event.Signal();
}

}  // namespace qyx::browser
