#include "setuppointer/bridge/key_bridge.h"

#include "platform/runtime/protocol.h"
#include "platform/uefi/loaded_image.h"
#include "setuppointer/bridge/version_resource.h"

namespace qyx::pointer {
namespace {

constexpr uint64_t IdleWatchLength = TimerMilliseconds(500);
constexpr uint64_t IdleTickPeriod = TimerMilliseconds(50);
constexpr size_t IdleTicksToClose = 3;

bool Qualifies(EFI_HANDLE image) {
  const auto* loaded = FindProtocol<EFI_LOADED_IMAGE_PROTOCOL>(image);
  return loaded != nullptr && HasVersionResource(BytesAt(loaded->ImageBase, loaded->ImageSize));
}

}  // namespace

bool KeyBridge::BeginFor(EFI_HANDLE image) {
  auto* input = FindProtocol<EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL>(SystemTable().ConsoleInHandle);
  if (input == nullptr || !Qualifies(image))
    return false;
  resetDevices_ = true;
  if (hookedInput_ == nullptr) {
    hookedInput_ = input;
    savedRead_ = std::exchange(input->ReadKeyStrokeEx, hook_);
  }
  return true;
}

void KeyBridge::End(const StateGuard& held) {
  if (hookedInput_ != nullptr)
    std::exchange(hookedInput_, nullptr)->ReadKeyStrokeEx = savedRead_;
  StopIdleWatch(held);
}

EFI_STATUS KeyBridge::ReadKey(EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL* input, EFI_KEY_DATA* key) {
  // Somebody kept the hook's address.
  if (hookedInput_ == nullptr)
    return savedRead_(input, key);

  DropPointerInput();
  {
    const StateGuard guard{pointer_.lock};
    keyActivity_ = true;
  }
  TRY(savedRead_(input, key));
  const bool leaves = key->Key.ScanCode == SCAN_ESC || key->Key.UnicodeChar == CHAR_CARRIAGE_RETURN;
  const StateGuard guard{pointer_.lock};
  if (pointer_.started && leaves && !idleTick_.IsOpen())
    StartIdleWatch(guard);
  return EFI_SUCCESS;
}

void KeyBridge::DropPointerInput() {
  if (std::exchange(resetDevices_, false))
    devices_ = ResetConsolePointers();
  if (!pointer_.started) {
    DrainPointers(devices_);
    return;
  }
  uint64_t position = 0;
  BOOLEAN button = false;
  (void)pointer_.PointerQueryState(&pointer_, &position, &position, &button, &button);
}

void KeyBridge::StartIdleWatch(const StateGuard& held) {
  idleTicks_ = 0;
  auto atDeadline = [this] {
    const StateGuard guard{pointer_.lock};
    StopIdleWatch(guard);
  };
  if (Failed(idleDeadline_.CreateTimer(TPL_NOTIFY, atDeadline)) ||
      Failed(idleDeadline_.SetTimer(TimerRelative, IdleWatchLength)) ||
      Failed(idleTick_.CreateTimer(TPL_NOTIFY, [this] { OnIdleTick(); })) ||
      Failed(idleTick_.SetTimer(TimerPeriodic, IdleTickPeriod)))
    StopIdleWatch(held);
}

void KeyBridge::StopIdleWatch(const StateGuard&) {
  idleDeadline_.Close();
  idleTick_.Close();
}

void KeyBridge::OnIdleTick() {
  {
    const StateGuard guard{pointer_.lock};
    idleTicks_ = std::exchange(keyActivity_, false) ? 0 : idleTicks_ + 1;
    if (idleTicks_ != IdleTicksToClose)
      return;
    StopIdleWatch(guard);
  }
  (void)pointer_.PointerClose(&pointer_);
}

}  // namespace qyx::pointer
