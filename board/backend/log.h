// The board's log: board.log in its state folder. It works in DXE, in SMM and under an operating
// system. Only board images, stand-ins and tests write to it.
#pragma once

#include <array>

#include "platform/runtime/print.h"

namespace qyx::board {

void LogLine(AsciiView line);

void Log(AsciiView format, const auto&... arguments) {
  std::array<char, 256> line;
  LogLine(FormatTo(line, format, arguments...));
}

}  // namespace qyx::board
