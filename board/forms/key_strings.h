// The names by which layouts give their hot keys.
#pragma once

#include "include/browser_hooks.h"

namespace qyx::forms {

// A key is one character, "F1" to "F12", or one of "Esc", "Enter", "Tab", "Up", "Down", "Left",
// "Right", "Home", "End", "PageUp", "PageDown", "Insert" and "Delete".
class KeyStrings : public KeyStringProtocol {
 public:
  KeyStrings();

  EFI_STATUS Start();

 private:
  EFI_STATUS Convert(const char16_t* text, EFI_KEY_DATA* key);
};

}  // namespace qyx::forms
