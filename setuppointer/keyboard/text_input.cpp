#include "setuppointer/keyboard/text_input.h"

#include <algorithm>

#include "include/setup_pointer.h"
#include "platform/runtime/device_path.h"
#include "platform/runtime/protocol.h"
#include "platform/runtime/thunk.h"
#include "setuppointer/state_guard.h"

namespace qyx::pointer {
namespace {

constexpr struct {
  VENDOR_DEVICE_PATH vendor{NodeHeader<VENDOR_DEVICE_PATH>(MESSAGING_DEVICE_PATH, MSG_VENDOR_DP),
                            SetupPointerProtocol::Guid};
  EFI_DEVICE_PATH_PROTOCOL end = EndNode;
} KeyboardPath;

constexpr EFI_GUID InputProtocols[] = {EFI_SIMPLE_TEXT_INPUT_PROTOCOL::Guid,
                                       EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL::Guid};

// A state of 0 in the registration stands for any.
bool Matches(const EFI_KEY_DATA& registered, const EFI_KEY_DATA& typed) {
  const auto [shift, toggles] = registered.KeyState;
  return registered.Key == typed.Key && (shift == 0 || shift == typed.KeyState.KeyShiftState) &&
         (toggles == 0 || toggles == typed.KeyState.KeyToggleState);
}

}  // namespace

TextInputDevice::TextInputDevice(Lock& lock)
    : Input{.Reset = Thunk<&TextInputDevice::ResetDevice>,
            .ReadKeyStroke = Thunk<&TextInputDevice::ReadKey>},
      InputEx{.Reset = Thunk<&TextInputDevice::ResetDevice>,
              .ReadKeyStrokeEx = Thunk<&TextInputDevice::ReadKeyData>,
              .SetState = Thunk<&TextInputDevice::SetToggleState>,
              .RegisterKeyNotify = Thunk<&TextInputDevice::RegisterNotify>,
              .UnregisterKeyNotify = Thunk<&TextInputDevice::UnregisterNotify>},
      EFI_DRIVER_BINDING_PROTOCOL{.Supported = Thunk<&TextInputDevice::Supports>,
                                  .Start = Thunk<&TextInputDevice::StartOn>,
                                  .Stop = Thunk<&TextInputDevice::StopOn>,
                                  .Version = 0x10,
                                  .ImageHandle = qyx::ImageHandle()},
      lock_(lock) {}

void TextInputDevice::Plug(CapsLockListener listener) {
  listener_ = listener;
  pending_ = {};
  if (!plugChanged_.IsOpen())
    (void)plugChanged_.Create(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, [this] { FollowPlug(); });
  plugChanged_.Signal();
}

void TextInputDevice::Unplug() {
  listener_ = {};
  pending_ = {};
  plugChanged_.Signal();
}

void TextInputDevice::Type(EFI_INPUT_KEY key) {
  pending_.Key = key;
  lastTyped_ = pending_;
  keyTyped_.Signal();
}

EFI_STATUS TextInputDevice::SetToggleState(const EFI_KEY_TOGGLE_STATE* state) {
  if (state == nullptr)
    return EFI_INVALID_PARAMETER;
  if ((*state & EFI_TOGGLE_STATE_VALID) == 0)
    return EFI_UNSUPPORTED;
  const StateGuard guard{lock_};
  pending_.KeyState.KeyToggleState = *state & (EFI_TOGGLE_STATE_VALID | EFI_CAPS_LOCK_ACTIVE);
  if (IsPlugged())
    listener_((*state & EFI_CAPS_LOCK_ACTIVE) != 0);
  return EFI_SUCCESS;
}

EFI_STATUS TextInputDevice::ReadKey(EFI_INPUT_KEY* key) {
  EFI_KEY_DATA data;
  TRY(ReadKeyData(&data));
  *key = data.Key;
  return EFI_SUCCESS;
}

EFI_STATUS TextInputDevice::ReadKeyData(EFI_KEY_DATA* key) {
  if (key == nullptr)
    return EFI_INVALID_PARAMETER;
  const StateGuard guard{lock_};
  if (!HasKey())
    return EFI_NOT_READY;
  *key = pending_;
  pending_.Key = {};
  return EFI_SUCCESS;
}

EFI_STATUS TextInputDevice::RegisterNotify(const EFI_KEY_DATA* key,
                                           EFI_KEY_NOTIFY_FUNCTION function, void** registration) {
  if (key == nullptr || function == nullptr || registration == nullptr)
    return EFI_INVALID_PARAMETER;
  const StateGuard guard{lock_};
  TRY(notifications_.Append(TRY(Make<Notification>(*key, function))));
  *registration = notifications_.back().get();
  return EFI_SUCCESS;
}

EFI_STATUS TextInputDevice::UnregisterNotify(void* registration) {
  const StateGuard guard{lock_};
  const auto* found = std::ranges::find_if(
      notifications_, [&](const auto& notification) { return notification.get() == registration; });
  if (found == notifications_.end())
    return EFI_INVALID_PARAMETER;
  notifications_.Remove(found - notifications_.begin());
  return EFI_SUCCESS;
}

void TextInputDevice::RunNotifications() {
  // The poll types keys from a higher level, and may be typing the next one now.
  const EFI_KEY_DATA typed = [this] {
    const StateGuard guard{lock_};
    for (const auto& notification : notifications_)
      notification->due = Matches(notification->key, lastTyped_);
    return lastTyped_;
  }();

  // The search starts anew after each call, because a function may register or unregister.
  for (;;) {
    const auto* next = std::ranges::find_if(
        notifications_, [](const auto& notification) { return notification->due; });
    if (next == notifications_.end())
      return;
    (*next)->due = false;
    EFI_KEY_DATA key = typed;
    (void)(*next)->function(&key);
  }
}

EFI_STATUS TextInputDevice::StartOn(EFI_HANDLE controller, const EFI_DEVICE_PATH_PROTOCOL*) {
  if (FindProtocol<EFI_DEVICE_PATH_PROTOCOL>(controller) != &KeyboardPath.vendor.Header)
    return EFI_UNSUPPORTED;
  ScopeExit undo{[&] { (void)StopOn(controller, 0, nullptr); }};
  for (const EFI_GUID& protocol : InputProtocols) {
    void* interface = nullptr;
    TRY(BootServices().OpenProtocol(controller, &protocol, &interface, DriverBindingHandle,
                                    controller, EFI_OPEN_PROTOCOL_BY_DRIVER));
  }
  undo.Dismiss();
  return EFI_SUCCESS;
}

EFI_STATUS TextInputDevice::StopOn(EFI_HANDLE controller, size_t, EFI_HANDLE*) {
  for (const EFI_GUID& protocol : InputProtocols)
    (void)BootServices().CloseProtocol(controller, &protocol, DriverBindingHandle, controller);
  return EFI_SUCCESS;
}

void TextInputDevice::FollowPlug() {
  const bool plugged = [this] {
    const StateGuard guard{lock_};
    return IsPlugged();
  }();
  if (plugged && handle_ == nullptr)
    (void)Install();
  else if (!plugged && handle_ != nullptr)
    (void)Uninstall();
}

EFI_STATUS TextInputDevice::Install() {
  for (Event* event : {&waitForKey_, &waitForKeyEx_}) {
    TRY(event->Create(EVT_NOTIFY_WAIT, TPL_NOTIFY, [this, event] {
      if (HasKey())
        event->Signal();
    }));
  }
  TRY(keyTyped_.Create(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, [this] { RunNotifications(); }));

  EFI_HANDLE handle = nullptr;
  TRY(BootServices().InstallMultipleProtocolInterfaces(
      &handle, &EFI_DEVICE_PATH_PROTOCOL::Guid, &KeyboardPath, &Input::Guid,
      static_cast<Input*>(this), &InputEx::Guid, static_cast<InputEx*>(this),
      &EFI_CONSOLE_IN_DEVICE_GUID, nullptr, nullptr));
  handle_ = handle;
  TRY(InstallProtocol<EFI_DRIVER_BINDING_PROTOCOL>(DriverBindingHandle, *this));
  TRY(StartOn(handle_, nullptr));
  return BootServices().ConnectController(handle_, nullptr, nullptr, false);
}

EFI_STATUS TextInputDevice::Uninstall() {
  TRY(BootServices().DisconnectController(handle_, nullptr, nullptr));
  TRY(BootServices().UninstallMultipleProtocolInterfaces(
      handle_, &EFI_DEVICE_PATH_PROTOCOL::Guid, &KeyboardPath, &Input::Guid,
      static_cast<Input*>(this), &InputEx::Guid, static_cast<InputEx*>(this),
      &EFI_CONSOLE_IN_DEVICE_GUID, nullptr, nullptr));
  handle_ = nullptr;
  notifications_ = {};
  keyTyped_.Close();
  waitForKey_.Close();
  waitForKeyEx_.Close();
  if (DriverBindingHandle == nullptr)
    return EFI_SUCCESS;
  return UninstallProtocol<EFI_DRIVER_BINDING_PROTOCOL>(std::exchange(DriverBindingHandle, nullptr),
                                                        *this);
}

}  // namespace qyx::pointer
