// While an image with a version resource runs, its key reads also drain the pointing devices, and
// the pointer is closed when the image stops reading after an Esc or an Enter: it has left its
// menu.
#pragma once

#include "platform/runtime/event.h"
#include "setuppointer/devices.h"
#include "setuppointer/state_guard.h"

namespace qyx::pointer {

class KeyBridge : Pinned {
 public:
  using ReadFunction = decltype(EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL::ReadKeyStrokeEx);

  // `hook` must call ReadKey.
  KeyBridge(SetupPointerProtocol& pointer, ReadFunction hook) : pointer_(pointer), hook_(hook) {}

  // Tells whether the image gets the bridge.
  bool BeginFor(EFI_HANDLE image);
  // After any image has returned.
  void End(const StateGuard& held);

  EFI_STATUS ReadKey(EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL* input, EFI_KEY_DATA* key);

 private:
  void DropPointerInput();
  void StartIdleWatch(const StateGuard& held);
  void StopIdleWatch(const StateGuard& held);
  void OnIdleTick();

  SetupPointerProtocol& pointer_;
  ReadFunction hook_;

  EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL* hookedInput_ = nullptr;  // Null while the bridge is off.
  ReadFunction savedRead_ = nullptr;
  ConsolePointers devices_;
  bool resetDevices_ = false;

  Event idleDeadline_;
  Event idleTick_;
  size_t idleTicks_ = 0;
  bool keyActivity_ = false;
};

}  // namespace qyx::pointer
