#include "board/backend/log.h"

#include "board/backend/emulator.h"
#include "platform/hardware/instructions.h"

namespace qyx::board {

void LogLine(AsciiView line) {
  for (const char character : line)
    instructions::Out(emulator::LogPort, 1, static_cast<uint8_t>(character));
  instructions::Out(emulator::LogPort, 1, '\n');
}

}  // namespace qyx::board
