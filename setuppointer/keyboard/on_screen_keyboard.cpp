#include "setuppointer/keyboard/on_screen_keyboard.h"

#include <algorithm>

#include "library/graphics/rectangle.h"
#include "platform/hardware/io.h"
#include "platform/runtime/protocol.h"
#include "setuppointer/state_guard.h"

namespace qyx::pointer {
namespace {

constexpr uint64_t RepeatDelay = TimerMilliseconds(500);
constexpr uint64_t RepeatPeriod = TimerMicroseconds(31'250);

int32_t ExtentFor(uint32_t percent, int32_t designed, int64_t available) {
  return static_cast<int32_t>(
      std::min(percent != 0 ? percent * available / 100 : designed, available));
}

Rect Scaled(const Rect& designed, Size size) {
  const int64_t across = (int64_t{size.width} << 16) / DesignSize.width;
  const int64_t down = (int64_t{size.height} << 16) / DesignSize.height;
  auto scale = [](int64_t factor, int32_t value) {
    return static_cast<int32_t>(factor * value >> 16);
  };
  return {scale(across, designed.left), scale(down, designed.top), scale(across, designed.right),
          scale(down, designed.bottom)};
}

EFI_KEY_TOGGLE_STATE ToggleStateFor(bool capsLock) {
  return EFI_TOGGLE_STATE_VALID | (capsLock ? EFI_CAPS_LOCK_ACTIVE : 0);
}

}  // namespace

OnScreenKeyboard::~OnScreenKeyboard() {
  input_.Unplug();
  overlay_.visible = false;
  overlay_.pixels = nullptr;
}

EFI_STATUS OnScreenKeyboard::Open(EFI_HII_HANDLE images, LabelFont& font) {
  const Size size{
      ExtentFor(shared_.keyboardWidthPercent, DesignSize.width, range_.maxX - range_.minX),
      ExtentFor(shared_.keyboardHeightPercent, DesignSize.height, range_.maxY - range_.minY)};
  TRY(pixels_.Resize(static_cast<size_t>(size.width) * size.height));
  TRY(repeat_.CreateTimer(TPL_NOTIFY, [this] {
    const StateGuard guard{shared_.lock};
    Repeat();
  }));
  std::ranges::transform(KeyboardLayout(), keys_.begin(), [&](const Key& key) {
    return Key{key.code, key.style, Scaled(key.area, size)};
  });
  painter_.emplace(images, font);

  // Not yet on the screen, so that drawing marks nothing there.
  overlay_ = {false, pixels_.data(), RectAt({}, size)};
  DrawKeyboard();
  overlay_.visible = true;
  input_.Plug([this](bool on) { SetCapsLock(on); });
  return EFI_SUCCESS;
}

void OnScreenKeyboard::MoveTo(Point corner) {
  Rect& area = overlay_.rectangle;
  auto place = [](int64_t wanted, int64_t minimum, int64_t maximum) {
    return static_cast<int32_t>(std::min(std::max(wanted, minimum), maximum));
  };
  area = RectAt({place(corner.x, range_.minX, range_.maxX - area.Width()),
                 place(corner.y, range_.minY, range_.maxY - area.Height())},
                {area.Width(), area.Height()});
}

OnScreenKeyboard::Outcome OnScreenKeyboard::HitTest(Point pointer, bool buttonDown) {
  if (pressedKey_ != nullptr && pressedKey_ != KeyAt(pointer))
    ReleaseKey();

  if (!buttonDown) {
    const bool closes = pressedKey_ != nullptr && pressedKey_->code == key_code::Close;
    ReleaseKey();
    press_ = Press::None;
    return closes ? Outcome::CloseRequested : Outcome::NotTaken;
  }

  if (press_ == Press::None)
    BeginPress(pointer);
  if (press_ == Press::Dragging)
    MoveTo({pointer.x - grip_.x, pointer.y - grip_.y});
  return press_ == Press::Outside ? Outcome::NotTaken : Outcome::Taken;
}

void OnScreenKeyboard::FollowLegacyCapsLock() {
  constexpr Mmio8 KeyboardFlags{0x417};
  constexpr uint8_t CapsLockActive = Bit(6);
  const bool on = (KeyboardFlags.Read() & CapsLockActive) != 0;
  if (on != capsLock_) {
    const EFI_KEY_TOGGLE_STATE state = ToggleStateFor(on);
    (void)input_.SetToggleState(&state);
  }
}

// Pressing keys

const Key* OnScreenKeyboard::KeyAt(Point pointer) const {
  const Rect& area = overlay_.rectangle;
  const Point local{pointer.x - area.left, pointer.y - area.top};
  const auto key =
      std::ranges::find_if(keys_, [&](const Key& key) { return PtInRect(key.area, local); });
  return key != keys_.end() ? &*key : nullptr;
}

void OnScreenKeyboard::BeginPress(Point pointer) {
  const Rect& area = overlay_.rectangle;
  if (!PtInRect(area, pointer)) {
    press_ = Press::Outside;
    return;
  }
  press_ = Press::OnKeyboard;
  pressedKey_ = KeyAt(pointer);
  if (pressedKey_ != nullptr) {
    DrawKey(*pressedKey_);
    PressKey(pressedKey_->code);
  } else if (!shared_.keyboardFixed) {
    press_ = Press::Dragging;
    grip_ = {pointer.x - area.left, pointer.y - area.top};
  }
}

void OnScreenKeyboard::ReleaseKey() {
  repeatedKey_ = {};
  (void)repeat_.SetTimer(TimerCancel);
  if (const Key* key = std::exchange(pressedKey_, nullptr))
    DrawKey(*key);
}

void OnScreenKeyboard::PressKey(KeyCode code) {
  const EFI_INPUT_KEY stroke = StrokeOf(code, ActiveModifiers());
  if (stroke == EFI_INPUT_KEY{}) {
    capsLock_ ^= code == key_code::CapsLock;
    leftShift_ ^= code == key_code::LeftShift;
    rightShift_ ^= code == key_code::RightShift;
    PublishModifiers();
    return;
  }
  // Shift holds for one key.
  if (ActiveModifiers().shift) {
    leftShift_ = rightShift_ = false;
    PublishModifiers();
  }
  repeatedKey_ = stroke;
  input_.Type(stroke);
  (void)repeat_.SetTimer(TimerRelative, RepeatDelay);
}

void OnScreenKeyboard::Repeat() {
  if (repeatedKey_ == EFI_INPUT_KEY{})
    return;
  input_.SetKeyState({});
  input_.Type(repeatedKey_);
  (void)repeat_.SetTimer(TimerRelative, RepeatPeriod);
}

void OnScreenKeyboard::PublishModifiers() {
  const EFI_KEY_TOGGLE_STATE toggles = ToggleStateFor(capsLock_);
  input_.SetKeyState({EFI_SHIFT_STATE_VALID | (leftShift_ ? EFI_LEFT_SHIFT_PRESSED : 0) |
                          (rightShift_ ? EFI_RIGHT_SHIFT_PRESSED : 0),
                      toggles});
  // So that Caps Lock is the same on every keyboard.
  if (auto* console =
          FindProtocol<EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL>(SystemTable().ConsoleInHandle))
    (void)console->SetState(console, &toggles);
  DrawKeyboard();
}

void OnScreenKeyboard::SetCapsLock(bool on) {
  if (std::exchange(capsLock_, on) != on)
    DrawKeyboard();
}

// Drawing

KeyLook OnScreenKeyboard::LookOf(const Key& key) const {
  auto lookIf = [](bool pressed) { return pressed ? KeyLook::Pressed : KeyLook::Normal; };
  switch (key.code) {
    case key_code::CapsLock:
      return lookIf(capsLock_);
    case key_code::LeftShift:
      return lookIf(leftShift_);
    case key_code::RightShift:
      return lookIf(rightShift_);
    default:
      return lookIf(&key == pressedKey_);
  }
}

Surface OnScreenKeyboard::Canvas() {
  const Rect& area = overlay_.rectangle;
  return {pixels_.data(), {0, 0, area.Width(), area.Height()}};
}

void OnScreenKeyboard::DrawKey(const Key& key) {
  painter_->DrawKey(Canvas(), key, LookOf(key), ActiveModifiers(), shared_.keyboardFontSize);
  if (overlay_.visible)
    compositor_.MarkDirty(Translated(key.area, overlay_.rectangle.left, overlay_.rectangle.top));
}

void OnScreenKeyboard::DrawKeyboard() {
  painter_->DrawBackground(Canvas());
  for (const Key& key : keys_)
    DrawKey(key);
}

}  // namespace qyx::pointer
