// `KeyboardLayout`: the keys of the on-screen keyboard, and what they type and show (United
// States).
#pragma once

#include <array>
#include <span>

#include "include/geometry.h"
#include "platform/runtime/string.h"
#include "platform/uefi/console.h"

namespace qyx::pointer {

inline constexpr Size DesignSize{900, 378};
inline constexpr uint16_t DefaultFontSize = 19;

// Virtual-key numbers. A digit is its character, and a letter its capital.
using KeyCode = uint8_t;
namespace key_code {
inline constexpr KeyCode CapsLock = 0x14;
inline constexpr KeyCode LeftShift = 0xA0;
inline constexpr KeyCode RightShift = 0xA1;
inline constexpr KeyCode Close = 0xC3;
}  // namespace key_code

// In the order of their images, of which each has two: normal and pressed.
enum class KeyStyle : uint8_t { Plain, LeftShift, RightShift, Close, Tab, Caps, Enter, Backspace };

struct Key {
  KeyCode code;
  KeyStyle style;
  Rect area;
};

inline constexpr size_t KeyCount = 73;

// In design coordinates.
std::span<const Key, KeyCount> KeyboardLayout();

struct Modifiers {
  bool shift;
  bool capsLock;
};

// All zero for a key that types nothing.
EFI_INPUT_KEY StrokeOf(KeyCode code, Modifiers modifiers);

// Terminated. Empty for a key whose face says it all.
using Label = std::array<char16_t, 5>;
Label LabelOf(KeyCode code, Modifiers modifiers);

}  // namespace qyx::pointer
