// The keyboard while it is open. Everything here runs under the pointer's state guard.
#pragma once

#include <optional>

#include "setuppointer/keyboard/painter.h"
#include "setuppointer/keyboard/text_input.h"
#include "setuppointer/overlay/compositor.h"

namespace qyx::pointer {

class OnScreenKeyboard : Pinned {
 public:
  enum class Outcome : uint8_t { NotTaken, Taken, CloseRequested };

  // The keyboard draws into the protocol's keyboard overlay, and follows its keyboard attributes
  // and cursor range, which the driver sets.
  OnScreenKeyboard(SetupPointerProtocol& shared, Compositor& compositor, TextInputDevice& input)
      : shared_(shared),
        overlay_(shared.keyboardOverlay),
        range_(shared.cursorRange),
        compositor_(compositor),
        input_(input) {}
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

  SetupPointerProtocol& shared_;
  OverlayRecord& overlay_;
  const CursorRange& range_;
  Compositor& compositor_;
  TextInputDevice& input_;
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
