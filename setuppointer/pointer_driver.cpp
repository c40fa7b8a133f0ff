#include "setuppointer/pointer_driver.h"

#include <algorithm>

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
EFI_EVENT WatchArrivals(Event& event, const EFI_GUID& protocol, Event::Notify notify) {
  // Just below the lock, where the firmware takes levels that UEFI does not name.
  if (Failed(event.CreateProtocolNotify(protocol, TPL_NOTIFY - 1, notify)))
    (void)event.CreateProtocolNotify(protocol, TPL_CALLBACK, notify);
  event.Signal();
  return event.Handle();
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
                           .cursorX = Nowhere,
                           .cursorY = Nowhere},
      compositor_(*this, {StateThunk<&PointerDriver::GopBltHook>,
                          StateThunk<&PointerDriver::GopSetModeHook>}),
      driverWatch_(StateThunk<&PointerDriver::DriverStopHook>),
      bridge_(*this, StateThunk<&PointerDriver::ReadKeyStrokeExHook>) {}

PointerDriver::~PointerDriver() {
  (void)PointerClose();
  if (images_ != nullptr)
    (void)RemoveHiiPackages(images_);
}

EFI_STATUS PointerDriver::Start() {
  (void)readyToBoot_.CreateInGroup(EFI_EVENT_GROUP_READY_TO_BOOT, TPL_NOTIFY,
                                   [this] { OnReadyToBoot(); });
  (void)uiReentry_.CreateProtocolNotify(UiReentryProtocol::Guid, TPL_NOTIFY,
                                        [this] { readyToBoot = false; });
  images_ = AddHiiPackages(CursorOverlayDxeImages, nullptr, {ImagePackage}).ValueOr(nullptr);
  return InstallProtocol<SetupPointerProtocol>(*this);
}

// Starting and stopping

EFI_STATUS PointerDriver::PointerStart() {
  {
    const HeldLock held{lock};
    if (started)
      return EFI_SUCCESS;
    TRY(StartPolling());
    // Those that were hooked while stopped have been drawn on behind the shadow's back.
    for (GopHookRecord& display : compositor_.Displays())
      display.CaptureScreen();
    WatchPointers();
    WatchOutputs();
  }
  Refresh();
  return EFI_SUCCESS;
}

EFI_STATUS PointerDriver::StartPolling() {
  devices_ = ResetConsolePointers();
  if (devices_.relative == nullptr && devices_.absolute == nullptr)
    return EFI_NOT_FOUND;
  DrainPointers({.relative = devices_.relative});
  HiiImage cursor = TRY(LoadImage(images_, image_id::Cursor));
  TRY(poll_.CreateTimer(TPL_NOTIFY, [this] { Poll(); }));
  TRY(poll_.SetTimer(TimerPeriodic, PollPeriod));

  pollEvent = poll_.Handle();
  devices = &devices_;
  cursorOverlay.rectangle = {0, 0, cursor.Width, cursor.Height};
  cursorOverlay.pixels = cursor.Release().Bitmap;
  minX = minY = maxX = maxY = 0;
  ring = {};
  eventPending = false;
  legacyBiosPresent = IsProtocolInstalled(EFI_LEGACY_BIOS_PROTOCOL_GUID);
  started = true;
  return EFI_SUCCESS;
}

EFI_STATUS PointerDriver::PointerClose() {
  const HeldLock held{lock};
  if (!started)
    return EFI_SUCCESS;
  started = false;
  poll_.Close();
  simplePointerArrival_.Close();
  absolutePointerArrival_.Close();
  simplePointerArrival = absolutePointerArrival = nullptr;
  StopWatchingOutputs();

  cursorOverlay.visible = false;
  DestroyKeyboard();
  compositor_.FlushAll();
  FreePool(std::exchange(cursorOverlay.pixels, nullptr));
  compositor_.UnhookAll();
  devices = nullptr;
  leftButton = rightButton = false;
  return EFI_SUCCESS;
}

// Devices that come and go

void PointerDriver::WatchPointers() {
  const Event::Notify notify = [this] { OnPointerArrival(); };
  simplePointerArrival =
      WatchArrivals(simplePointerArrival_, EFI_SIMPLE_POINTER_PROTOCOL::Guid, notify);
  absolutePointerArrival =
      WatchArrivals(absolutePointerArrival_, EFI_ABSOLUTE_POINTER_PROTOCOL::Guid, notify);
}

void PointerDriver::WatchOutputs() {
  if (!textOutputArrival_.IsOpen()) {
    textOutputArrival = WatchArrivals(textOutputArrival_, EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL::Guid,
                                      [this] { OnOutputArrival(); });
  }
}

void PointerDriver::StopWatchingOutputs() {
  textOutputArrival_.Close();
  textOutputArrival = nullptr;
}

void PointerDriver::OnPointerArrival() {
  driverWatch_.WatchUsersOf(EFI_SIMPLE_POINTER_PROTOCOL::Guid);
  driverWatch_.WatchUsersOf(EFI_ABSOLUTE_POINTER_PROTOCOL::Guid);
  Refresh();
}

void PointerDriver::OnOutputArrival() {
  driverWatch_.WatchUsersOf(EFI_GRAPHICS_OUTPUT_PROTOCOL::Guid);
  Refresh();
}

EFI_STATUS PointerDriver::DriverStopHook(EFI_DRIVER_BINDING_PROTOCOL* binding,
                                         EFI_HANDLE controller, size_t childCount,
                                         EFI_HANDLE* children) {
  const auto driver = TRY(driverWatch_.Find(binding));
  TRY(driver.savedStop(binding, controller, childCount, children));
  if (driver.usesGraphics || started)
    Refresh(driver.usesGraphics ? nullptr : controller);
  return EFI_SUCCESS;
}

void PointerDriver::Refresh(EFI_HANDLE leavingPointer) {
  const HeldLock held{lock};
  compositor_.Refresh();
  if (!started)
    return;

  minX = minY = maxX = maxY = 0;
  if (const GopHookRecord* display = compositor_.First()) {
    const Rect& screen = display->Screen();
    maxX = screen.right - 1;
    maxY = screen.bottom - 1;
    if (cursorX == Nowhere && cursorY == Nowhere)
      MoveCursor(screen.right / 2, screen.bottom / 2);
    else
      MoveCursor(cursorX, cursorY);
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
  const HeldLock held{lock};
  const GopHookRecord* firstDisplay = compositor_.First();
  if (firstDisplay == nullptr)
    return;

  if (const auto report = ReadRelativeDevice(devices_, cursorOverlay.rectangle.TopLeft())) {
    cursorOverlay.visible = true;
    FollowReport(*report);
  }
  if (const auto report = ReadAbsoluteDevice(devices_, firstDisplay->Screen())) {
    if (hideCursorOnAbsolute)
      cursorOverlay.visible = false;
    FollowReport(*report);
  }
  if (keyboard_ && legacyBiosPresent)
    keyboard_->FollowLegacyCapsLock();
  compositor_.FlushAll();

  // Reading a real frame buffer is slow.
  repairsInThisPoll_ = readyToBoot && !repairsInThisPoll_;
  if (repairsInThisPoll_) {
    for (GopHookRecord& display : compositor_.Displays())
      display.RepairOverlays();
  }
}

void PointerDriver::FollowReport(const PointerReport& report) {
  leftButton = report.left;
  rightButton = report.right;
  MoveCursor(std::clamp(report.x, minX, maxX), std::clamp(report.y, minY, maxY));

  using enum OnScreenKeyboard::Outcome;
  const auto outcome = keyboard_ ? keyboard_->HitTest({cursorX, cursorY}, report.left) : NotTaken;
  if (outcome == NotTaken)
    RecordPointerEvent(*this);
  else if (outcome == CloseRequested)
    DestroyKeyboard();
}

// A place outside the range leaves the position as it is. After a change to a smaller mode the
// restart has put the cursor's picture in the corner, and the position follows it at the next
// movement, since the poll keeps its reports in range.
void PointerDriver::MoveCursor(int64_t x, int64_t y) {
  if (x < minX || y < minY || x > maxX || y > maxY)
    return;
  cursorX = static_cast<int32_t>(x);
  cursorY = static_cast<int32_t>(y);
  Rect& cursor = cursorOverlay.rectangle;
  OffsetRect(cursor, cursorX - cursor.left, cursorY - cursor.top);
}

EFI_STATUS PointerDriver::PointerQueryState(uint64_t* x, uint64_t* y, BOOLEAN* left,
                                            BOOLEAN* right) {
  const HeldLock held{lock};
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
  const RaisedTpl exclusive{TPL_NOTIFY};
  GopHookRecord* display = compositor_.Find(gop);
  if (display == nullptr)
    return EFI_UNSUPPORTED;
  const BltRequest request{buffer,       operation, sourceX, sourceY, destinationX,
                           destinationY, width,     height,  delta};
  return started ? display->EmulateBlt(request) : display->PassBlt(request);
}

EFI_STATUS PointerDriver::GopSetModeHook(EFI_GRAPHICS_OUTPUT_PROTOCOL* gop, uint32_t mode) {
  const RaisedTpl exclusive{TPL_NOTIFY};
  const GopHookRecord* display = compositor_.Find(gop);
  if (display == nullptr)
    return EFI_UNSUPPORTED;
  const auto setMode = display->SavedMembers().SetMode;
  const bool wasStarted = started;
  const OverlayRecord keyboardBefore = keyboardOverlay;

  (void)PointerClose();
  compositor_.UnhookAll();
  const EFI_STATUS status = setMode(gop, mode);

  // Also after a failure, which leaves the old mode.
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
  const HeldLock held{lock};
  return OpenKeyboardAt({ToCoordinate(x), ToCoordinate(y)});
}

EFI_STATUS PointerDriver::CloseKeyboard() {
  const HeldLock held{lock};
  DestroyKeyboard();
  return EFI_SUCCESS;
}

EFI_STATUS PointerDriver::SetKeyboardAttributes(const KeyboardAttributes* attributes) {
  using Mask = KeyboardAttributes;
  const HeldLock held{lock};
  auto has = [&](uint32_t bits) { return (attributes->mask & bits) != 0; };

  const Point corner{has(Mask::X) ? attributes->x : keyboardOverlay.rectangle.left,
                     has(Mask::Y) ? attributes->y : keyboardOverlay.rectangle.top};
  if (has(Mask::WidthPercent))
    keyboardWidthPercent = attributes->widthPercent;
  if (has(Mask::HeightPercent))
    keyboardHeightPercent = attributes->heightPercent;

  if (keyboard_) {
    if (has(Mask::WidthPercent | Mask::HeightPercent))
      DestroyKeyboard();
    (void)OpenKeyboardAt(corner);
  }

  if (has(Mask::Fixed))
    keyboardFixed = attributes->fixed;
  if (has(Mask::FontSize))
    keyboardFontSize = attributes->fontSize;
  return EFI_SUCCESS;
}

EFI_STATUS PointerDriver::GetKeyboardAttributes(KeyboardAttributes* attributes) {
  const HeldLock held{lock};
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

EFI_STATUS PointerDriver::OpenKeyboardAt(Point corner) {
  if (!keyboard_) {
    if (compositor_.First() == nullptr)
      return EFI_NOT_READY;
    auto opened = TRY(Make<OnScreenKeyboard>(*this, compositor_, textInput_));
    TRY(opened->Open(images_, labelFont_));
    keyboard_ = std::move(opened);
  }
  keyboard_->MoveTo(corner);
  compositor_.FlushAll();
  return EFI_SUCCESS;
}

void PointerDriver::DestroyKeyboard() {
  if (keyboard_) {
    keyboard_.reset();
    compositor_.FlushAll();
  }
}

// Images that start after ready-to-boot

void PointerDriver::OnReadyToBoot() {
  readyToBoot = true;
  if (savedStartImage != nullptr)
    return;
  savedStartImage = BootServices().StartImage;
  BootServices().StartImage = StateThunk<&PointerDriver::StartImageHook>;
  UpdateTableCrc(BootServices().Hdr);
}

EFI_STATUS PointerDriver::StartImageHook(EFI_HANDLE image, size_t* exitDataSize,
                                         char16_t** exitData) {
  if (bridge_.BeginFor(image)) {
    const HeldLock held{lock};
    WatchOutputs();
  }
  const EFI_STATUS status = savedStartImage(image, exitDataSize, exitData);
  bridge_.End();
  StopWatchingOutputs();
  (void)PointerClose();
  return status;
}

}  // namespace qyx::pointer
