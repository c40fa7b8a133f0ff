// The pointing devices, as the system's console input presents them.
#pragma once

#include "include/setup_pointer.h"
#include "platform/runtime/result.h"
#include "platform/uefi/console.h"

namespace qyx::pointer {

// The pointer protocols of the console input. Either may be null.
struct ConsolePointers {
  EFI_SIMPLE_POINTER_PROTOCOL* relative = nullptr;
  EFI_ABSOLUTE_POINTER_PROTOCOL* absolute = nullptr;
};

// Where a device has put the pointer. It may be off the screen.
struct PointerReport {
  int64_t x;
  int64_t y;
  bool left;
  bool right;
};

// Those that take a reset.
ConsolePointers ResetConsolePointers();

// Reads and drops what the devices have to report.
void DrainPointers(const ConsolePointers& devices);

// The list of those there are, in pool memory. EFI_NOT_FOUND when there is none.
Result<PointerDeviceList*> ListPointers(const ConsolePointers& devices);

// Fails when the device has no news. A relative device moves the pointer from `cursor`; an
// absolute one puts it on `screen`.
Result<PointerReport> ReadDevice(const PointerDeviceList::Entry& device, Point cursor,
                                 const Rect& screen);

// Whether a mouse is plugged in. The console input has a pointer protocol even when none is,
// and a device that is `leaving` keeps its protocol until its user has been stopped.
bool HasPhysicalRelativePointer(EFI_HANDLE leaving);

}  // namespace qyx::pointer
