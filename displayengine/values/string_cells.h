// The width of text in the cells of the firmware's narrow and wide glyphs.
#pragma once

#include "platform/runtime/string.h"

namespace qyx::canvas {

enum class CellClass : uint8_t { None = 0, Narrow = 1, Wide = 2 };

CellClass CharCellClass(char16_t character);

size_t StringCells(StringView text);

// What a terminated string of that many characters would take; 0 for null.
size_t StringCellBytes(const char16_t* text);

}  // namespace qyx::canvas
