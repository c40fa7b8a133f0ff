#include "setuppointer/devices.h"

#include <algorithm>

#include "platform/runtime/protocol.h"
#include "platform/uefi/device_path.h"

namespace qyx::pointer {
namespace {

constexpr int32_t MovementPerPixel = 2560;

template <typename Protocol>
Protocol* ResetConsolePointer() {
  auto* device = FindProtocol<Protocol>(SystemTable().ConsoleInHandle);
  return device != nullptr && Succeeded(device->Reset(device, true)) ? device : nullptr;
}

template <typename State, typename Protocol>
Result<State> StateOf(Protocol* device) {
  if (device == nullptr)
    return EFI_NOT_FOUND;
  State state{};
  TRY(device->GetState(device, &state));
  return state;
}

Result<int64_t> ToPixels(uint64_t position, uint64_t minimum, uint64_t maximum, int32_t pixels) {
  const auto range = static_cast<uint32_t>(maximum - minimum);
  if (range == 0)
    return EFI_UNSUPPORTED;
  const uint64_t pixelsPerStep = (static_cast<uint64_t>(pixels) << 32) / range;
  return static_cast<int64_t>(pixelsPerStep * static_cast<uint32_t>(position - minimum) >> 32);
}

}  // namespace

ConsolePointers ResetConsolePointers() {
  return {ResetConsolePointer<EFI_SIMPLE_POINTER_PROTOCOL>(),
          ResetConsolePointer<EFI_ABSOLUTE_POINTER_PROTOCOL>()};
}

void DrainPointers(const ConsolePointers& devices) {
  (void)StateOf<EFI_SIMPLE_POINTER_STATE>(devices.relative);
  (void)StateOf<EFI_ABSOLUTE_POINTER_STATE>(devices.absolute);
}

Result<PointerDeviceList*> ListPointers(const ConsolePointers& devices) {
  using enum PointerDeviceList::Kind;
  if (devices.relative == nullptr && devices.absolute == nullptr)
    return EFI_NOT_FOUND;
  PointerDeviceList& list = *TRY(Make<PointerDeviceList>()).release();
  if (devices.relative != nullptr)
    list.entries[list.count++] = {Relative, devices.relative};
  if (devices.absolute != nullptr)
    list.entries[list.count++] = {Absolute, devices.absolute};
  return &list;
}

Result<PointerReport> ReadDevice(const PointerDeviceList::Entry& device, Point cursor,
                                 const Rect& screen) {
  if (device.kind == PointerDeviceList::Kind::Relative) {
    const auto state = TRY(StateOf<EFI_SIMPLE_POINTER_STATE>(
        static_cast<EFI_SIMPLE_POINTER_PROTOCOL*>(device.device)));
    return PointerReport{cursor.x + state.RelativeMovementX / MovementPerPixel,
                         cursor.y + state.RelativeMovementY / MovementPerPixel,
                         state.LeftButton != 0, state.RightButton != 0};
  }
  auto* absolute = static_cast<EFI_ABSOLUTE_POINTER_PROTOCOL*>(device.device);
  const auto state = TRY(StateOf<EFI_ABSOLUTE_POINTER_STATE>(absolute));
  const EFI_ABSOLUTE_POINTER_MODE& mode = *absolute->Mode;
  const int64_t x =
      TRY(ToPixels(state.CurrentX, mode.AbsoluteMinX, mode.AbsoluteMaxX, screen.Width()));
  const int64_t y =
      TRY(ToPixels(state.CurrentY, mode.AbsoluteMinY, mode.AbsoluteMaxY, screen.Height()));
  return PointerReport{x, y, (state.ActiveButtons & EFI_ABSP_TouchActive) != 0,
                       (state.ActiveButtons & EFI_ABS_AltActive) != 0};
}

bool HasPhysicalRelativePointer(EFI_HANDLE leaving) {
  const auto handles = LocateHandles<EFI_SIMPLE_POINTER_PROTOCOL>().ValueOr({});
  return std::ranges::any_of(handles, [&](EFI_HANDLE handle) {
    return handle != leaving && FindProtocol<EFI_DEVICE_PATH_PROTOCOL>(handle) != nullptr;
  });
}

}  // namespace qyx::pointer
