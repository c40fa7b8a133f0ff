// Tells what the last boot left in the flash, and leaves its own number there.
#include "board/defaults/flash_layout.h"
#include "include/flash_access.h"
#include "platform/runtime/protocol.h"
#include "tests/vm/support/check.h"

EFI_STATUS qyx::test::RunChecks() {
  constexpr AddressRange Region = board::flash_layout::WriteWindow;
  auto* flash = MUST(LocateProtocol<FlashAccessProtocol>());

  uint32_t mark = 0;
  size_t size = sizeof mark;
  MUST(flash->Read(flash, Region.base, 0, &size, &mark));
  if (mark == UINT32_MAX)
    Log("Boot %d finds the flash erased", BootNumber());
  else
    Log("Boot %d finds the mark of boot %d", BootNumber(), mark);

  size_t blockSize = 4 * KiB;
  MUST(flash->Erase(flash, Region.base, &blockSize));
  mark = BootNumber();
  return flash->Write(flash, Region.base, &size, &mark);
}
