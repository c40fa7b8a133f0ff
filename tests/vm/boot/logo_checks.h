// What the applications that test the logo share.
#pragma once

#include "tests/vm/support/check.h"

namespace qyx::test {

// Waits while the script looks at the screen.
inline void ShowScreen(const char* name) {
  Log("Screen: %a", name);
  WaitForKey();
}

}  // namespace qyx::test
