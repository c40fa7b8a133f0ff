// The on-screen keyboard as a console input device. The object outlives the keyboard, because its
// protocols cannot be taken away from a driver that refuses to let go of them.
#pragma once

#include "platform/runtime/event.h"
#include "platform/runtime/lock.h"
#include "platform/runtime/vector.h"
#include "platform/uefi/console.h"
#include "platform/uefi/driver_binding.h"

namespace qyx::pointer {

class TextInputDevice : public EFI_SIMPLE_TEXT_INPUT_PROTOCOL,
                        public EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL,
                        public EFI_DRIVER_BINDING_PROTOCOL,
                        Pinned {
 public:
  using CapsLockListener = Callback<void(bool on)>;

  // `lock` is the pointer's, which the console's calls take like the keyboard does.
  explicit TextInputDevice(Lock& lock);

  // Both are called under the pointer's state guard. The device comes and goes as soon as the TPL
  // has dropped.
  void Plug(CapsLockListener listener);
  void Unplug();

  // The next read gives this key, with the state that was set last. There is no queue.
  void Type(EFI_INPUT_KEY key);
  void SetKeyState(EFI_KEY_STATE state) { pending_.KeyState = state; }

  EFI_STATUS SetToggleState(const EFI_KEY_TOGGLE_STATE* state);

 private:
  using Input = EFI_SIMPLE_TEXT_INPUT_PROTOCOL;
  using InputEx = EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL;

  struct Notification {
    EFI_KEY_DATA key;
    EFI_KEY_NOTIFY_FUNCTION function;
    bool due = false;
  };

  EFI_STATUS ResetDevice(BOOLEAN) { return EFI_SUCCESS; }
  EFI_STATUS ReadKey(EFI_INPUT_KEY* key);
  EFI_STATUS ReadKeyData(EFI_KEY_DATA* key);

  // A console splitter that has hot keys cannot take a keyboard without these, or let go of it.
  EFI_STATUS RegisterNotify(const EFI_KEY_DATA* key, EFI_KEY_NOTIFY_FUNCTION function,
                            void** registration);
  EFI_STATUS UnregisterNotify(void* registration);
  void RunNotifications();

  // The binding is only ever started by us.
  EFI_STATUS Supports(EFI_HANDLE, const EFI_DEVICE_PATH_PROTOCOL*) { return EFI_UNSUPPORTED; }
  EFI_STATUS StartOn(EFI_HANDLE controller, const EFI_DEVICE_PATH_PROTOCOL*);
  EFI_STATUS StopOn(EFI_HANDLE controller, size_t, EFI_HANDLE*);

  bool IsPlugged() const { return static_cast<bool>(listener_); }
  bool HasKey() const { return IsPlugged() && pending_.Key != EFI_INPUT_KEY{}; }
  void FollowPlug();
  EFI_STATUS Install();
  EFI_STATUS Uninstall();

  Lock& lock_;
  CapsLockListener listener_;
  EFI_KEY_DATA pending_{};
  EFI_KEY_DATA lastTyped_{};
  Vector<Owned<Notification>> notifications_;

  EFI_HANDLE handle_ = nullptr;
  Event keyTyped_;
  Event plugChanged_;
  // Their handles are the protocols'.
  Event waitForKey_{WaitForKey};
  Event waitForKeyEx_{WaitForKeyEx};
};

}  // namespace qyx::pointer
