// CursorOverlayDxe: the members of `SetupPointerProtocol`, and the poll that drives it all.
#pragma once

#include "platform/runtime/event.h"
#include "platform/runtime/thunk.h"
#include "setuppointer/bridge/key_bridge.h"
#include "setuppointer/devices.h"
#include "setuppointer/driver_watch.h"
#include "setuppointer/keyboard/on_screen_keyboard.h"
#include "setuppointer/state_guard.h"

namespace qyx::pointer {

// The protocol's fields are the driver's state, each fact in one field, which the driver and its
// parts read and write where it lies; the members below keep what no other image may see. Whatever
// touches any of it holds a `StateGuard`, and the functions that expect one to be held take it as
// an argument.
class PointerDriver : public SetupPointerProtocol {
 public:
  PointerDriver();
  ~PointerDriver();

  EFI_STATUS Start();

 private:
  // The protocol's members.
  EFI_STATUS PointerStart();
  EFI_STATUS PointerClose();
  EFI_STATUS PointerQueryState(uint64_t* x, uint64_t* y, BOOLEAN* left, BOOLEAN* right);
  EFI_STATUS StartKeyboard(uint64_t x, uint64_t y);
  EFI_STATUS CloseKeyboard();
  EFI_STATUS PointerReserved(BOOLEAN) { return EFI_UNSUPPORTED; }
  EFI_STATUS SetKeyboardAttributes(const KeyboardAttributes* attributes);
  EFI_STATUS GetKeyboardAttributes(KeyboardAttributes* attributes);

  // What we put in other drivers' tables.
  EFI_STATUS GopBltHook(EFI_GRAPHICS_OUTPUT_PROTOCOL* gop, Pixel* buffer,
                        EFI_GRAPHICS_OUTPUT_BLT_OPERATION operation, size_t sourceX, size_t sourceY,
                        size_t destinationX, size_t destinationY, size_t width, size_t height,
                        size_t delta);
  EFI_STATUS GopSetModeHook(EFI_GRAPHICS_OUTPUT_PROTOCOL* gop, uint32_t mode);
  EFI_STATUS DriverStopHook(EFI_DRIVER_BINDING_PROTOCOL* binding, EFI_HANDLE controller,
                            size_t childCount, EFI_HANDLE* children);
  EFI_STATUS StartImageHook(EFI_HANDLE image, size_t* exitDataSize, char16_t** exitData);
  EFI_STATUS ReadKeyStrokeExHook(EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL* input, EFI_KEY_DATA* key) {
    return bridge_.ReadKey(input, key);
  }

  // The notifies.
  void OnReadyToBoot();
  void OnPointerArrival();
  void OnOutputArrival();
  void Poll();

  EFI_STATUS StartPointer(const StateGuard& held);
  EFI_STATUS StartPolling();
  void ClosePointer(const StateGuard& held);
  void WatchPointers(const StateGuard& held);
  void WatchOutputs(const StateGuard& held);
  void StopWatchingOutputs(const StateGuard& held);
  void Refresh(EFI_HANDLE leavingPointer, const StateGuard& held);
  void MoveCursor(int64_t x, int64_t y, const StateGuard& held);
  void FollowReport(const PointerReport& report, const StateGuard& held);
  EFI_STATUS OpenKeyboardAt(Point corner, const StateGuard& held);
  void DestroyKeyboard(const StateGuard& held);

  EFI_HII_HANDLE images_ = nullptr;
  Compositor compositor_;
  DriverWatch driverWatch_;
  TextInputDevice textInput_;
  LabelFont labelFont_;
  KeyBridge bridge_;

  Event readyToBoot_;
  Event uiReentry_;
  // Their handles are the protocol's.
  Event poll_{pollEvent};
  Event simplePointerArrival_{simplePointerArrival};
  Event absolutePointerArrival_{absolutePointerArrival};
  Event textOutputArrival_{textOutputArrival};
  bool repairsInThisPoll_ = false;
};

}  // namespace qyx::pointer
