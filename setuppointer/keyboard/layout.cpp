#include "setuppointer/keyboard/layout.h"

#include <algorithm>

namespace qyx::pointer {
namespace {

enum : KeyCode {
  Backspace = 0x08,
  Tab = 0x09,
  Enter = 0x0D,
  Escape = 0x1B,
  Left = 0x25,
  Up,
  Right,
  Down,
  Insert = 0x2D,
  Delete,
  LeftLogo = 0x5B,
  RightLogo,
  Menu,
  LeftControl = 0xA2,
  RightControl,
  LeftAlt,
  RightAlt,
  Semicolon = 0xBA,
  Equals,
  Comma,
  Minus,
  Period,
  Slash,
  Grave,
  LeftBracket = 0xDB,
  Backslash,
  RightBracket,
  Apostrophe,
  Function = 0xE8,
};

constexpr KeyCode F(int number) { return static_cast<KeyCode>(0x6F + number); }

// Row by row.
constexpr Key Keys[] = {
    {Escape, KeyStyle::Plain, {9, 22, 64, 57}},
    {F(1), KeyStyle::Plain, {71, 22, 126, 57}},
    {F(2), KeyStyle::Plain, {134, 22, 189, 57}},
    {F(3), KeyStyle::Plain, {198, 22, 253, 57}},
    {F(4), KeyStyle::Plain, {261, 22, 316, 57}},
    {F(5), KeyStyle::Plain, {324, 22, 379, 57}},
    {F(6), KeyStyle::Plain, {387, 22, 442, 57}},
    {F(7), KeyStyle::Plain, {450, 22, 505, 57}},
    {F(8), KeyStyle::Plain, {515, 22, 570, 57}},
    {F(9), KeyStyle::Plain, {577, 22, 632, 57}},
    {F(10), KeyStyle::Plain, {641, 22, 696, 57}},
    {F(11), KeyStyle::Plain, {703, 22, 758, 57}},
    {F(12), KeyStyle::Plain, {767, 22, 822, 57}},
    {Insert, KeyStyle::Plain, {831, 22, 886, 57}},

    {Grave, KeyStyle::Plain, {8, 64, 63, 115}},
    {'1', KeyStyle::Plain, {68, 64, 123, 115}},
    {'2', KeyStyle::Plain, {130, 64, 185, 115}},
    {'3', KeyStyle::Plain, {193, 64, 247, 115}},
    {'4', KeyStyle::Plain, {253, 64, 307, 115}},
    {'5', KeyStyle::Plain, {314, 64, 369, 115}},
    {'6', KeyStyle::Plain, {376, 64, 431, 115}},
    {'7', KeyStyle::Plain, {436, 64, 491, 115}},
    {'8', KeyStyle::Plain, {497, 64, 552, 115}},
    {'9', KeyStyle::Plain, {558, 64, 613, 115}},
    {'0', KeyStyle::Plain, {619, 64, 674, 115}},
    {Minus, KeyStyle::Plain, {681, 64, 736, 115}},
    {Equals, KeyStyle::Plain, {743, 63, 798, 115}},
    {Backspace, KeyStyle::Backspace, {800, 64, 885, 115}},

    {Tab, KeyStyle::Tab, {9, 123, 94, 175}},
    {'Q', KeyStyle::Plain, {98, 123, 153, 175}},
    {'W', KeyStyle::Plain, {159, 123, 214, 175}},
    {'E', KeyStyle::Plain, {220, 123, 275, 175}},
    {'R', KeyStyle::Plain, {281, 123, 336, 175}},
    {'T', KeyStyle::Plain, {342, 123, 397, 175}},
    {'Y', KeyStyle::Plain, {403, 123, 458, 175}},
    {'U', KeyStyle::Plain, {465, 123, 520, 175}},
    {'I', KeyStyle::Plain, {526, 123, 581, 175}},
    {'O', KeyStyle::Plain, {588, 123, 643, 175}},
    {'P', KeyStyle::Plain, {648, 123, 703, 175}},
    {LeftBracket, KeyStyle::Plain, {709, 123, 764, 175}},
    {RightBracket, KeyStyle::Plain, {771, 123, 826, 175}},
    {Backslash, KeyStyle::Plain, {831, 123, 886, 175}},

    {key_code::CapsLock, KeyStyle::Caps, {8, 183, 110, 235}},
    {'A', KeyStyle::Plain, {114, 183, 169, 235}},
    {'S', KeyStyle::Plain, {174, 183, 229, 235}},
    {'D', KeyStyle::Plain, {236, 183, 291, 235}},
    {'F', KeyStyle::Plain, {297, 183, 352, 235}},
    {'G', KeyStyle::Plain, {358, 183, 413, 235}},
    {'H', KeyStyle::Plain, {419, 183, 474, 235}},
    {'J', KeyStyle::Plain, {481, 183, 536, 235}},
    {'K', KeyStyle::Plain, {542, 183, 597, 235}},
    {'L', KeyStyle::Plain, {602, 183, 657, 235}},
    {Semicolon, KeyStyle::Plain, {664, 183, 719, 235}},
    {Apostrophe, KeyStyle::Plain, {725, 183, 780, 235}},
    {Enter, KeyStyle::Enter, {783, 183, 884, 235}},

    {key_code::LeftShift, KeyStyle::LeftShift, {8, 243, 139, 295}},
    {'Z', KeyStyle::Plain, {142, 243, 197, 295}},
    {'X', KeyStyle::Plain, {203, 243, 258, 295}},
    {'C', KeyStyle::Plain, {264, 243, 319, 295}},
    {'V', KeyStyle::Plain, {323, 243, 378, 295}},
    {'B', KeyStyle::Plain, {386, 243, 441, 295}},
    {'N', KeyStyle::Plain, {449, 243, 504, 295}},
    {'M', KeyStyle::Plain, {509, 243, 564, 295}},
    {Comma, KeyStyle::Plain, {570, 243, 625, 295}},
    {Period, KeyStyle::Plain, {631, 243, 686, 295}},
    {Slash, KeyStyle::Plain, {693, 243, 748, 295}},
    {key_code::RightShift, KeyStyle::RightShift, {754, 243, 885, 295}},

    {LeftControl, KeyStyle::Plain, {7, 302, 92, 364}},
    {LeftAlt, KeyStyle::Plain, {99, 304, 169, 364}},
    {' ', KeyStyle::Plain, {265, 302, 625, 364}},
    {RightControl, KeyStyle::Plain, {631, 302, 716, 364}},
    {RightAlt, KeyStyle::Plain, {721, 302, 792, 364}},
    {key_code::Close, KeyStyle::Close, {800, 302, 885, 364}},
};

// Keys that are known by a name. Not all of them are in the layout above.
struct NamedKey {
  KeyCode code;
  uint16_t scanCode;
  Label label;
};

constexpr NamedKey NamedKeys[] = {
    {Escape, SCAN_ESC, {u"Esc"}},
    {Insert, SCAN_INSERT, {u"Ins"}},
    {Delete, SCAN_DELETE, {u"Del"}},
    {Left, SCAN_LEFT, {u"<"}},
    {Up, SCAN_UP, {u"^"}},
    {Right, SCAN_RIGHT, {u">"}},
    {Down, SCAN_DOWN, {u"v"}},
    {F(1), SCAN_F1, {u"F1"}},
    {F(2), SCAN_F2, {u"F2"}},
    {F(3), SCAN_F3, {u"F3"}},
    {F(4), SCAN_F4, {u"F4"}},
    {F(5), SCAN_F5, {u"F5"}},
    {F(6), SCAN_F6, {u"F6"}},
    {F(7), SCAN_F7, {u"F7"}},
    {F(8), SCAN_F8, {u"F8"}},
    {F(9), SCAN_F9, {u"F9"}},
    {F(10), SCAN_F10, {u"F10"}},
    {F(11), SCAN_F11, {u"F11"}},
    {F(12), SCAN_F12, {u"F12"}},
    {LeftControl, SCAN_NULL, {u"Ctrl"}},
    {RightControl, SCAN_NULL, {u"Ctrl"}},
    {LeftAlt, SCAN_NULL, {u"Alt"}},
    {RightAlt, SCAN_NULL, {u"Alt"}},
    {LeftLogo, SCAN_NULL, {u"Win"}},
    {RightLogo, SCAN_NULL, {u"Win"}},
    {Menu, SCAN_NULL, {u"App"}},
    {Function, SCAN_NULL, {u"Fn"}},
};

// Keys with consecutive codes, and the characters that they type.
struct CharacterKeys {
  KeyCode first;
  AsciiView plain;
  AsciiView shifted;
};

constexpr CharacterKeys CharacterRuns[] = {
    {Backspace, "\b\t", "\b\t"},
    {Enter, "\r", "\r"},
    {' ', " ", " "},
    {'0', "0123456789", ")!@#$%^&*("},
    {'A', "abcdefghijklmnopqrstuvwxyz", "ABCDEFGHIJKLMNOPQRSTUVWXYZ"},
    {Semicolon, ";=,-./`", ":+<_>?~"},
    {LeftBracket, "[\\]'", "{|}\""},
};

const NamedKey* FindNamedKey(KeyCode code) {
  const NamedKey* key = std::ranges::find(NamedKeys, code, &NamedKey::code);
  return key != std::end(NamedKeys) ? key : nullptr;
}

char16_t CharacterOf(KeyCode code, Modifiers modifiers) {
  const bool isLetter = code >= 'A' && code <= 'Z';
  const bool shifted = modifiers.shift != (isLetter && modifiers.capsLock);
  for (const CharacterKeys& run : CharacterRuns) {
    if (code >= run.first && code < run.first + run.plain.size())
      return (shifted ? run.shifted : run.plain)[code - run.first];
  }
  return CHAR_NULL;
}

}  // namespace

std::span<const Key, KeyCount> KeyboardLayout() { return Keys; }

EFI_INPUT_KEY StrokeOf(KeyCode code, Modifiers modifiers) {
  const NamedKey* named = FindNamedKey(code);
  return {named != nullptr ? named->scanCode : SCAN_NULL, CharacterOf(code, modifiers)};
}

Label LabelOf(KeyCode code, Modifiers modifiers) {
  if (const NamedKey* named = FindNamedKey(code))
    return named->label;
  const char16_t character = CharacterOf(code, modifiers);
  return character >= u' ' ? Label{character} : Label{};
}

}  // namespace qyx::pointer
