#include "board/backend/log.h"
#include "platform/hardware/cpu.h"
#include "platform/runtime/panic.h"

void qyx::Panic(const char* reason) {
  board::Log("QYX-PANIC at %p: %a", __builtin_return_address(0), reason);
  for (;;)
    Halt();
}
