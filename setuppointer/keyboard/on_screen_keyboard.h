// The keyboard while it is open. Everything here runs under the pointer's state guard.
#pragma once

#include <optional>

#include "setuppointer/devices.h"
#include "setuppointer/keyboard/painter.h"
#include "setuppointer/keyboard/text_input.h"
#include "setuppointer/overlay/compositor.h"

namespace qyx::pointer {

// What the keyboard attributes ask of the keyboard. They outlive it.
struct KeyboardSettings {
  BOOLEAN fixed = false;      // A press on the background does not drag it.
  uint32_t widthPercent = 0;  // Of the cursor range; zero keeps the layout's own size.
  uint32_t heightPercent = 0;
  uint16_t fontSize = 0;  // Zero is the layout's.
};

class OnScreenKeyboard : Pinned {
 public:
  enum class Outcome : uint8_t { NotTaken, Taken, CloseRequested };

  // The driver owns the cursor range, the settings and the lock; the compositor owns the overlay.
  OnScreenKeyboard(Compositor& compositor, TextInputDevice& input, const CursorRange& range,
                   const KeyboardSettings& settings, Lock& lock)
      : compositor_(compositor),
        overlay_(compositor.KeyboardOverlay()),
        input_(input),
        range_(range),
        settings_(settings),
        lock_(lock) {}
  ~OnScreenKeyboard();

  // Shows the overlay, at the size that the keyboard attributes ask for.
  EFI_STATUS Open(EFI_HII_HANDLE images, LabelFont& font);
  // As far as the screen allows.
  void MoveTo(Point corner);

  // Offers the keyboard a report of the pointer.
  Outcome HitTest(Point pointer, bool buttonDown);

  // Takes over Caps Lock from the data area of a legacy BIOS.
  void FollowLegacyCapsLock();

 private:
  // What the left button has been doing since it went down.
  enum class Press : uint8_t { None, Outside, OnKeyboard, Dragging };

  const Key* KeyAt(Point pointer) const;
  void BeginPress(Point pointer);
  void ReleaseKey();
  void PressKey(KeyCode code);
  void Repeat();
  void PublishModifiers();
  void SetCapsLock(bool on);

  Modifiers ActiveModifiers() const { return {leftShift_ || rightShift_, capsLock_}; }
  KeyLook LookOf(const Key& key) const;
  Surface Canvas();
  void DrawKey(const Key& key);
  void DrawKeyboard();

  Compositor& compositor_;
  OverlayRecord& overlay_;
  TextInputDevice& input_;
  const CursorRange& range_;
  const KeyboardSettings& settings_;
  Lock& lock_;
  std::optional<KeyboardPainter> painter_;
  Vector<Pixel> pixels_;
  std::array<Key, KeyCount> keys_{};  // In the keyboard's own pixels.

  Press press_ = Press::None;
  const Key* pressedKey_ = nullptr;
  Point grip_{};  // While dragging, the pointer's place on the keyboard.

  bool capsLock_ = false;
  bool leftShift_ = false;
  bool rightShift_ = false;

  Event repeat_;
  EFI_INPUT_KEY repeatedKey_{};
};

}  // namespace qyx::pointer
