// The inside of harness_test.py. On purpose it fails in its second boot, crashes on "!" and hangs
// on "~".
#include "platform/runtime/protocol.h"
#include "platform/runtime/variable.h"
#include "platform/uefi/graphics.h"
#include "tests/vm/support/check.h"

namespace {

// Not inlined, so that a report of the board can name it.
[[gnu::noinline]] void SpinForever() {
  for (;;)
    __asm__ volatile("pause");
}

}  // namespace

EFI_STATUS qyx::test::RunChecks() {
  if (!CheckEqual(BootNumber(), 1))
    return EFI_SUCCESS;

  auto* graphics = MUST(LocateProtocol<EFI_GRAPHICS_OUTPUT_PROTOCOL>());
  EFI_GRAPHICS_OUTPUT_BLT_PIXEL red{.Red = 255};
  MUST(graphics->Blt(graphics, &red, EfiBltVideoFill, 0, 0, 0, 0, 10, 10, 0));
  Log("Boot 1: Secure Boot is %d",
      MUST(ReadVariableAs<uint8_t>({u"SecureBoot", EFI_GLOBAL_VARIABLE})));
  const char16_t key = WaitForKey().UnicodeChar;
  Log("Key %c", key);
  if (key == u'!')
    __builtin_trap();
  if (key == u'~')
    SpinForever();
  ResetBoard();
}
