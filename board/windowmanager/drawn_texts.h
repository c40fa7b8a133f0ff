// Which texts a surface shows, and where: the window manager's answer to "where is that prompt?",
// for tests that drive the board from outside and would otherwise count keys and pixels.
//
// A text is noted where it is drawn, travels with the pixels that a blit copies, and is forgotten
// once pixels that hide all of it are filled or copied over it. Images and blended pixels hide
// nothing: what they lay over a text leaves it readable.
#pragma once

#include <array>

#include "include/geometry.h"
#include "platform/runtime/string.h"
#include "platform/runtime/vector.h"

namespace qyx::windows {

struct DrawnText {
  // Longer texts are cut short. The texts live in place, so that what the screen shows allocates
  // nothing beyond the one array of them.
  static constexpr size_t Longest = 63;

  Rect whole;  // Where all of it would lie, clipped or not.
  Rect shown;  // The part that was not clipped away.
  uint8_t length = 0;
  std::array<char16_t, Longest> characters{};

  StringView Text() const { return {characters.data(), length}; }
};

class DrawnTexts {
 public:
  // A text drawn again where it lies already, perhaps through another clip, is one text.
  void Note(const Rect& whole, const Rect& shown, StringView text);
  // Pixels that were replaced.
  void Cover(const Rect& area);
  // After `source`'s pixels in `area` (in its coordinates) went to `offset` from there, copied or,
  // when they do not replace what was there, blended.
  void CopyFrom(const DrawnTexts& source, const Rect& area, Point offset, bool replaces);
  void Clear() { texts_.Clear(); }

  std::span<const DrawnText> Texts() const { return {texts_.begin(), texts_.size()}; }

 private:
  Vector<DrawnText> texts_;
};

}  // namespace qyx::windows
