#include "displayengine/browser/hot_key_matching.h"

#include <algorithm>

#include "platform/runtime/string.h"

namespace qyx::canvas {
namespace {

constexpr uint32_t Shift = EFI_LEFT_SHIFT_PRESSED | EFI_RIGHT_SHIFT_PRESSED;
constexpr uint32_t Control = EFI_LEFT_CONTROL_PRESSED | EFI_RIGHT_CONTROL_PRESSED;
constexpr uint32_t Alt = EFI_LEFT_ALT_PRESSED | EFI_RIGHT_ALT_PRESSED;
constexpr uint32_t Logo = EFI_LEFT_LOGO_PRESSED | EFI_RIGHT_LOGO_PRESSED;

constexpr uint32_t Modifiers[] = {
    Shift, Control, Alt, Logo, EFI_MENU_KEY_PRESSED, EFI_SYS_REQ_PRESSED};
constexpr uint32_t CaseBlindModifiers =
    Control | Alt | Logo | EFI_MENU_KEY_PRESSED | EFI_SYS_REQ_PRESSED;

// A row that names both keys of a pair is content with either.
bool ModifiersMatch(uint32_t row, uint32_t key) {
  return std::ranges::all_of(Modifiers, [row, key](uint32_t keys) {
    return (row & keys) == keys ? (key & keys) != 0 : (key & keys) == (row & keys);
  });
}

bool Matches(const EFI_KEY_DATA& row, const EFI_KEY_DATA& key) {
  if (row.Key.ScanCode != key.Key.ScanCode)
    return false;

  const uint32_t rowState = row.KeyState.KeyShiftState;
  const uint32_t keyState = key.KeyState.KeyShiftState;
  if ((rowState & keyState & EFI_SHIFT_STATE_VALID) != 0) {
    if (!ModifiersMatch(rowState, keyState))
      return false;
    if ((rowState & CaseBlindModifiers) != 0)
      return ToLower(row.Key.UnicodeChar) == ToLower(key.Key.UnicodeChar);
  }
  return row.Key.UnicodeChar == key.Key.UnicodeChar;
}

}  // namespace

Result<HotKeyEntry> MatchHotkey(const EFI_KEY_DATA& key, const HotKeyEntry* rows) {
  if (rows == nullptr)
    return EFI_INVALID_PARAMETER;
  for (const HotKeyEntry* row = rows; row->key.Key.ScanCode != 0 || row->key.Key.UnicodeChar != 0;
       ++row) {
    if (Matches(row->key, key))
      return *row;
  }
  return EFI_NOT_FOUND;
}

}  // namespace qyx::canvas
