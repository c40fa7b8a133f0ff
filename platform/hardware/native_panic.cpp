#include "platform/runtime/panic.h"

namespace qyx {

// The platform's exception handler reports the registers, and RCX points to the reason.
void Panic(const char* reason) {
  asm volatile("ud2" : : "c"(reason));
  __builtin_unreachable();
}

}  // namespace qyx
