#include "displayengine/values/string_cells.h"

#include <algorithm>

namespace qyx::canvas {
namespace {

constexpr char16_t SwitchToNarrow = 0xFFF0;
constexpr char16_t SwitchToWide = 0xFFF1;

struct CharacterRange {
  char16_t last;
  CellClass cellClass;
};

constexpr CharacterRange CharClassTable[] = {
    {0x1FFF, CellClass::Narrow},                               // Alphabets
    {0x2FFF, CellClass::Narrow},                               // Symbols
    {0x33FF, CellClass::Wide},                                 // CJK phonetics and symbols
    {0x9FFF, CellClass::Wide},                                 // CJK ideographs
    {0xABFF, CellClass::None},   {0xD7FF, CellClass::Wide},    // Hangul syllables
    {0xDFFF, CellClass::None},                                 // Surrogates
    {0xF8FF, CellClass::None},                                 // Private use
    {0xFAFF, CellClass::Wide},                                 // CJK compatibility ideographs
    {0xFB4F, CellClass::Narrow},                               // Alphabetic presentation forms
    {0xFDFF, CellClass::Narrow},                               // Arabic presentation forms A
    {0xFE1F, CellClass::None},   {0xFE2F, CellClass::Narrow},  // Combining half marks
    {0xFE4F, CellClass::Wide},                                 // CJK compatibility forms
    {0xFE6F, CellClass::Narrow},                               // Small form variants
    {0xFEFF, CellClass::Narrow},                               // Arabic presentation forms B
    {0xFF60, CellClass::Wide},                                 // Full-width forms
    {0xFFDC, CellClass::Narrow},                               // Half-width forms
    {0xFFE6, CellClass::Wide},                                 // Full-width signs
    {0xFFEE, CellClass::Narrow},                               // Half-width signs
    {0xFFFF, CellClass::None},                                 // Specials
};

}  // namespace

CellClass CharCellClass(char16_t character) {
  return std::ranges::lower_bound(CharClassTable, character, {}, &CharacterRange::last)->cellClass;
}

size_t StringCells(StringView text) {
  size_t cells = 0;
  bool allWide = false;
  for (const char16_t character : text) {
    if (character == SwitchToNarrow || character == SwitchToWide)
      allWide = character == SwitchToWide;
    else
      cells += allWide || CharCellClass(character) == CellClass::Wide ? 2 : 1;
  }
  return cells;
}

size_t StringCellBytes(const char16_t* text) {
  return text != nullptr ? (StringCells(text) + 1) * sizeof(char16_t) : 0;
}

}  // namespace qyx::canvas
