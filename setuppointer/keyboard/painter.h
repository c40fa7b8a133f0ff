// Draws the parts of the keyboard. A missing image or font leaves its part out.
#pragma once

#include "setuppointer/keyboard/label_font.h"
#include "setuppointer/keyboard/layout.h"

namespace qyx::pointer {

enum class KeyLook : uint8_t { Normal, Pressed };

class KeyboardPainter {
 public:
  KeyboardPainter(EFI_HII_HANDLE package, LabelFont& font);

  void DrawBackground(const Surface& target) const;
  void DrawKey(const Surface& target, const Key& key, KeyLook look, Modifiers modifiers,
               uint16_t fontSize) const;

 private:
  LabelFont& font_;
  HiiImage background_;
  std::array<std::array<HiiImage, 2>, 8> faces_;  // By style and look.
};

}  // namespace qyx::pointer
