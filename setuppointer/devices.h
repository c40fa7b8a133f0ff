// The pointing devices, as the system's console input presents them.
#pragma once

#include "include/setup_pointer.h"
#include "platform/runtime/result.h"
#include "platform/uefi/console.h"

namespace qyx::pointer {

// Either may be null.
struct PointerDeviceList {
  EFI_SIMPLE_POINTER_PROTOCOL* relative = nullptr;
  EFI_ABSOLUTE_POINTER_PROTOCOL* absolute = nullptr;
};

// Where the cursor may go: the first display, both ends included. All zero without a display.
struct CursorRange {
  int64_t minX = 0;
  int64_t minY = 0;
  int64_t maxX = 0;
  int64_t maxY = 0;
};

// Where a device has put the pointer. It may be off the screen.
struct PointerReport {
  int64_t x;
  int64_t y;
  bool left;
  bool right;
};

// Those that take a reset.
PointerDeviceList ResetConsolePointers();

// Reads and drops what the devices have to report.
void DrainPointers(const PointerDeviceList& devices);

// Both fail when the device is missing or has no news.
Result<PointerReport> ReadRelativeDevice(const PointerDeviceList& devices, Point cursor);
Result<PointerReport> ReadAbsoluteDevice(const PointerDeviceList& devices, const Rect& screen);

// Whether a mouse is plugged in. The console input has a pointer protocol even when none is,
// and a device that is `leaving` keeps its protocol until its user has been stopped.
bool HasPhysicalRelativePointer(EFI_HANDLE leaving);

}  // namespace qyx::pointer
