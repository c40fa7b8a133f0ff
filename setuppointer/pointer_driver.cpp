#include "setuppointer/pointer_driver.h"

#include <algorithm>
#include <span>

#include "include/browser_hooks.h"
#include "library/graphics/rectangle.h"
#include "platform/runtime/protocol.h"
#include "platform/uefi/legacy_bios.h"
#include "setuppointer/event_ring.h"
#include "setuppointer/pointer_images.h"

namespace qyx::pointer {
namespace {

constexpr EFI_GUID CursorOverlayDxeImages = "06b5947e-ff53-457d-98bc-c5abc777fd5a"_guid;
constexpr uint64_t PollPeriod = TimerMilliseconds(20);
constexpr int32_t Nowhere = -1;

// Also runs `notify` for the devices that are there already.
void WatchArrivals(Event& event, const EFI_GUID& protocol, Event::Notify notify) {
  // Just below the lock, where the firmware takes levels that UEFI does not name.
  if (Failed(event.CreateProtocolNotify(protocol, TPL_NOTIFY - 1, notify)))
    (void)event.CreateProtocolNotify(protocol, TPL_CALLBACK, notify);
  event.Signal();
}

int32_t ToCoordinate(uint64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(value), 0, INT32_MAX));
}

}  // namespace

PointerDriver::PointerDriver()
    : SetupPointerProtocol{.PointerStart = Thunk<&PointerDriver::PointerStart>,
                           .PointerClose = Thunk<&PointerDriver::PointerClose>,
                           .PointerQueryState = Thunk<&PointerDriver::PointerQueryState>,
                           .StartKeyboard = Thunk<&PointerDriver::StartKeyboard>,
                           .CloseKeyboard = Thunk<&PointerDriver::CloseKeyboard>,
                           .PointerReserved = Thunk<&PointerDriver::PointerReserved>,
                           .SetKeyboardAttributes = Thunk<&PointerDriver::SetKeyboardAttributes>,
                           .GetKeyboardAttributes = Thunk<&PointerDriver::GetKeyboardAttributes>,
                           .hideCursorOnAbsolute = true,
                           .cursorSuppressed = false,
                           .cursorX = Nowhere,
                           .cursorY = Nowhere},
      compositor_(*this, {StateThunk<&PointerDriver::GopBltHook>,
                          StateThunk<&PointerDriver::GopSetModeHook>}),
      driverWatch_(StateThunk<&PointerDriver::DriverStopHook>),
      textInput_(lock),
      bridge_(*this, StateThunk<&PointerDriver::ReadKeyStrokeExHook>) {}

PointerDriver::~PointerDriver() {
  (void)PointerClose();
  if (images_ != nullptr)
    (void)RemoveHiiPackages(images_);
}

EFI_STATUS PointerDriver::Start() {
  (void)readyToBoot_.CreateInGroup(EFI_EVENT_GROUP_READY_TO_BOOT, TPL_NOTIFY,
                                   [this] { OnReadyToBoot(); });
  (void)uiReentry_.CreateProtocolNotify(UiReentryProtocol::Guid, TPL_NOTIFY, [this] {
    const StateGuard guard{lock};
    readyToBoot = false;
  });
  images_ = AddHiiPackages(CursorOverlayDxeImages, nullptr, {ImagePackage}).ValueOr(nullptr);
  return InstallProtocol<SetupPointerProtocol>(*this);
}

// Starting and stopping

EFI_STATUS PointerDriver::PointerStart() {
  {
    const StateGuard guard{lock};
    if (started)
      return EFI_SUCCESS;
    TRY(StartPointer(guard));
  }
  // The arrival notifies, just below the lock, have run by now, unless the caller holds the guard
  // already, as a mode change does: then this refresh comes first, within the caller's hold.
  const StateGuard guard{lock};
  Refresh(nullptr, guard);
  return EFI_SUCCESS;
}

// The devices, the cursor, the poll and the watches; the caller refreshes.
EFI_STATUS PointerDriver::StartPointer(const StateGuard& held) {
  const ConsolePointers console = ResetConsolePointers();
  Owned<PointerDeviceList> list{TRY(ListPointers(console))};
  DrainPointers({.relative = console.relative});
  HiiImage cursor = TRY(LoadImage(images_, image_id::Cursor));
  // The first poll waits for the guard, and so finds all that follows in place.
  TRY(StartPolling());

  devices = list.release();
  cursorOverlay.rectangle = {0, 0, cursor.Width, cursor.Height};
  cursorOverlay.pixels = cursor.Release().Bitmap;
  cursorRange = {};
  ring = {};
  eventPending = false;
  legacyBiosPresent = IsProtocolInstalled(EFI_LEGACY_BIOS_PROTOCOL_GUID);
  started = true;

  // Those that were hooked while stopped have been drawn on behind the shadow's back.
  for (GopHookRecord& display : compositor_.Displays())
    display.CaptureScreen();
  WatchPointers(held);
  WatchOutputs(held);
  return EFI_SUCCESS;
}

EFI_STATUS PointerDriver::StartPolling() {
  TRY(poll_.CreateTimer(TPL_NOTIFY, [this] { Poll(); }));
  ScopeExit closeUnlessStarted{[this] { poll_.Close(); }};
  TRY(poll_.SetTimer(TimerPeriodic, PollPeriod));
  closeUnlessStarted.Dismiss();
  return EFI_SUCCESS;
}

EFI_STATUS PointerDriver::PointerClose() {
  const StateGuard guard{lock};
  ClosePointer(guard);
  return EFI_SUCCESS;
}

void PointerDriver::ClosePointer(const StateGuard& held) {
  if (!started)
    return;
  started = false;
  poll_.Close();
  simplePointerArrival_.Close();
  absolutePointerArrival_.Close();
  StopWatchingOutputs(held);

  cursorOverlay.visible = false;
  DestroyKeyboard(held);
  compositor_.FlushAll();
  FreePool(std::exchange(cursorOverlay.pixels, nullptr));
  compositor_.UnhookAll();
  FreePool(std::exchange(devices, nullptr));
  leftButton = rightButton = false;
}

// Devices that come and go

void PointerDriver::WatchPointers(const StateGuard&) {
  const Event::Notify notify = [this] { OnPointerArrival(); };
  WatchArrivals(simplePointerArrival_, EFI_SIMPLE_POINTER_PROTOCOL::Guid, notify);
  WatchArrivals(absolutePointerArrival_, EFI_ABSOLUTE_POINTER_PROTOCOL::Guid, notify);
}

void PointerDriver::WatchOutputs(const StateGuard&) {
  if (!textOutputArrival_.IsOpen()) {
    WatchArrivals(textOutputArrival_, EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL::Guid,
                  [this] { OnOutputArrival(); });
  }
}

void PointerDriver::StopWatchingOutputs(const StateGuard&) { textOutputArrival_.Close(); }

void PointerDriver::OnPointerArrival() {
  const StateGuard guard{lock};
  driverWatch_.WatchUsersOf(EFI_SIMPLE_POINTER_PROTOCOL::Guid, guard);
  driverWatch_.WatchUsersOf(EFI_ABSOLUTE_POINTER_PROTOCOL::Guid, guard);
  Refresh(nullptr, guard);
}

void PointerDriver::OnOutputArrival() {
  const StateGuard guard{lock};
  driverWatch_.WatchUsersOf(EFI_GRAPHICS_OUTPUT_PROTOCOL::Guid, guard);
  Refresh(nullptr, guard);
}

// The driver's own Stop runs at the caller's TPL, since it may disconnect others.
EFI_STATUS PointerDriver::DriverStopHook(EFI_DRIVER_BINDING_PROTOCOL* binding,
                                         EFI_HANDLE controller, size_t childCount,
                                         EFI_HANDLE* children) {
  DriverWatch::WatchedDriver driver{};
  {
    const StateGuard guard{lock};
    driver = TRY(driverWatch_.Find(binding, guard));
  }
  TRY(driver.savedStop(binding, controller, childCount, children));
  const StateGuard guard{lock};
  if (driver.usesGraphics || started)
    Refresh(driver.usesGraphics ? nullptr : controller, guard);
  return EFI_SUCCESS;
}

void PointerDriver::Refresh(EFI_HANDLE leavingPointer, const StateGuard& held) {
  compositor_.Refresh();
  if (!started)
    return;

  cursorRange = {};
  if (const GopHookRecord* display = compositor_.First()) {
    const Rect& screen = display->Screen();
    cursorRange.maxX = screen.right - 1;
    cursorRange.maxY = screen.bottom - 1;
    if (cursorX == Nowhere && cursorY == Nowhere)
      MoveCursor(screen.right / 2, screen.bottom / 2, held);
    else
      MoveCursor(cursorX, cursorY, held);
  } else {
    cursorX = cursorY = Nowhere;
  }
  if (!HasPhysicalRelativePointer(leavingPointer))
    cursorOverlay.visible = false;
  else if (!cursorSuppressed)
    cursorOverlay.visible = true;
}

// The poll

void PointerDriver::Poll() {
  const StateGuard guard{lock};
  const GopHookRecord* firstDisplay = compositor_.First();
  if (firstDisplay == nullptr)
    return;

  for (const PointerDeviceList::Entry& device : std::span{devices->entries, devices->count}) {
    const auto report =
        ReadDevice(device, cursorOverlay.rectangle.TopLeft(), firstDisplay->Screen());
    if (!report)
      continue;
    if (device.kind == PointerDeviceList::Kind::Relative)
      cursorOverlay.visible = true;
    else if (hideCursorOnAbsolute)
      cursorOverlay.visible = false;
    FollowReport(*report, guard);
  }
  if (keyboard != nullptr && legacyBiosPresent)
    keyboard->FollowLegacyCapsLock();
  compositor_.FlushAll();

  // Reading a real frame buffer is slow.
  repairsInThisPoll_ = readyToBoot && !repairsInThisPoll_;
  if (repairsInThisPoll_) {
    for (GopHookRecord& display : compositor_.Displays())
      display.RepairOverlays();
  }
}

void PointerDriver::FollowReport(const PointerReport& report, const StateGuard& held) {
  leftButton = report.left;
  rightButton = report.right;
  MoveCursor(std::clamp(report.x, cursorRange.minX, cursorRange.maxX),
             std::clamp(report.y, cursorRange.minY, cursorRange.maxY), held);

  using enum OnScreenKeyboard::Outcome;
  const auto outcome =
      keyboard != nullptr ? keyboard->HitTest({cursorX, cursorY}, leftButton != 0) : NotTaken;
  if (outcome == NotTaken)
    RecordPointerEvent(*this);
  else if (outcome == CloseRequested)
    DestroyKeyboard(held);
}

// A place outside the range leaves the position as it is. After a change to a smaller mode the
// restart has put the cursor's picture in the corner, and the position follows it at the next
// movement, since the poll keeps its reports in range.
void PointerDriver::MoveCursor(int64_t x, int64_t y, const StateGuard&) {
  if (x < cursorRange.minX || y < cursorRange.minY || x > cursorRange.maxX || y > cursorRange.maxY)
    return;
  cursorX = static_cast<int32_t>(x);
  cursorY = static_cast<int32_t>(y);
  Rect& cursor = cursorOverlay.rectangle;
  OffsetRect(cursor, cursorX - cursor.left, cursorY - cursor.top);
}

EFI_STATUS PointerDriver::PointerQueryState(uint64_t* x, uint64_t* y, BOOLEAN* left,
                                            BOOLEAN* right) {
  const StateGuard guard{lock};
  const auto event = started ? TakePointerEvent(*this) : std::nullopt;
  if (!event)
    return EFI_NOT_READY;
  *x = event->x;
  *y = event->y;
  *left = event->left;
  *right = event->right;
  return EFI_SUCCESS;
}

// The displays

EFI_STATUS PointerDriver::GopBltHook(EFI_GRAPHICS_OUTPUT_PROTOCOL* gop, Pixel* buffer,
                                     EFI_GRAPHICS_OUTPUT_BLT_OPERATION operation, size_t sourceX,
                                     size_t sourceY, size_t destinationX, size_t destinationY,
                                     size_t width, size_t height, size_t delta) {
  const StateGuard guard{lock};
  GopHookRecord* display = compositor_.Find(gop);
  if (display == nullptr)
    return EFI_UNSUPPORTED;
  const BltRequest request{buffer,       operation, sourceX, sourceY, destinationX,
                           destinationY, width,     height,  delta};
  return started ? display->EmulateBlt(request) : display->PassBlt(request);
}

EFI_STATUS PointerDriver::GopSetModeHook(EFI_GRAPHICS_OUTPUT_PROTOCOL* gop, uint32_t mode) {
  const StateGuard guard{lock};
  const GopHookRecord* display = compositor_.Find(gop);
  if (display == nullptr)
    return EFI_UNSUPPORTED;
  const auto setMode = display->SavedMembers().SetMode;
  const bool wasStarted = started;
  const OverlayRecord keyboardBefore = keyboardOverlay;

  ClosePointer(guard);
  compositor_.UnhookAll();
  const EFI_STATUS status = setMode(gop, mode);

  // Also after a failure, which leaves the old mode. The members nest their guards in ours.
  if (wasStarted)
    (void)PointerStart();
  else
    textOutputArrival_.Signal();
  if (keyboardBefore.visible)
    (void)StartKeyboard(keyboardBefore.rectangle.left, keyboardBefore.rectangle.top);
  return status;
}

// The on-screen keyboard

EFI_STATUS PointerDriver::StartKeyboard(uint64_t x, uint64_t y) {
  TRY(PointerStart());
  if (GetPcd(NoOnScreenKeyboardPcd).ValueOr(false))
    return EFI_SUCCESS;
  const StateGuard guard{lock};
  return OpenKeyboardAt({ToCoordinate(x), ToCoordinate(y)}, guard);
}

EFI_STATUS PointerDriver::CloseKeyboard() {
  const StateGuard guard{lock};
  DestroyKeyboard(guard);
  return EFI_SUCCESS;
}

EFI_STATUS PointerDriver::SetKeyboardAttributes(const KeyboardAttributes* attributes) {
  using Mask = KeyboardAttributes;
  const StateGuard guard{lock};
  auto has = [&](uint32_t bits) { return (attributes->mask & bits) != 0; };

  const Rect& area = keyboardOverlay.rectangle;
  const Point corner{has(Mask::X) ? attributes->x : area.left,
                     has(Mask::Y) ? attributes->y : area.top};
  if (has(Mask::WidthPercent))
    keyboardWidthPercent = attributes->widthPercent;
  if (has(Mask::HeightPercent))
    keyboardHeightPercent = attributes->heightPercent;

  if (keyboard != nullptr) {
    if (has(Mask::WidthPercent | Mask::HeightPercent))
      DestroyKeyboard(guard);
    (void)OpenKeyboardAt(corner, guard);
  }

  if (has(Mask::Fixed))
    keyboardFixed = attributes->fixed;
  if (has(Mask::FontSize))
    keyboardFontSize = attributes->fontSize;
  return EFI_SUCCESS;
}

EFI_STATUS PointerDriver::GetKeyboardAttributes(KeyboardAttributes* attributes) {
  const StateGuard guard{lock};
  *attributes = {.reserved = attributes->reserved,
                 .mask = KeyboardAttributes::All,
                 .visible = keyboardOverlay.visible,
                 .fixed = keyboardFixed,
                 .x = keyboardOverlay.rectangle.left,
                 .y = keyboardOverlay.rectangle.top,
                 .widthPercent = keyboardWidthPercent,
                 .heightPercent = keyboardHeightPercent,
                 .fontSize = keyboardFontSize};
  return EFI_SUCCESS;
}

EFI_STATUS PointerDriver::OpenKeyboardAt(Point corner, const StateGuard&) {
  if (keyboard == nullptr) {
    if (compositor_.First() == nullptr)
      return EFI_NOT_READY;
    auto opened = TRY(Make<OnScreenKeyboard>(*this, compositor_, textInput_));
    TRY(opened->Open(images_, labelFont_));
    keyboard = opened.release();
  }
  keyboard->MoveTo(corner);
  compositor_.FlushAll();
  return EFI_SUCCESS;
}

void PointerDriver::DestroyKeyboard(const StateGuard&) {
  if (keyboard != nullptr) {
    PoolDeleter{}(std::exchange(keyboard, nullptr));
    compositor_.FlushAll();
  }
}

// Images that start after ready-to-boot

void PointerDriver::OnReadyToBoot() {
  const StateGuard guard{lock};
  readyToBoot = true;
  HookService(BootServices(), &EFI_BOOT_SERVICES::StartImage, savedStartImage,
              StateThunk<&PointerDriver::StartImageHook>);
}

EFI_STATUS PointerDriver::StartImageHook(EFI_HANDLE image, size_t* exitDataSize,
                                         char16_t** exitData) {
  if (bridge_.BeginFor(image)) {
    const StateGuard guard{lock};
    WatchOutputs(guard);
  }
  const EFI_STATUS status = savedStartImage(image, exitDataSize, exitData);
  const StateGuard guard{lock};
  bridge_.End(guard);
  StopWatchingOutputs(guard);
  ClosePointer(guard);
  return status;
}

}  // namespace qyx::pointer
